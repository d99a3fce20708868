// SPDX-License-Identifier: MIT
// The desktop's night light on the session bus, through sd-bus: the
// temperature and the on/off property of GNOME's colour plugin, then of
// KWin's night light (Plasma 6, then Plasma 5). Every property is asked at
// once, without starting any service, and one deadline covers the whole
// look, so that an absent name or a peer that never answers costs at most
// half a second. A build without libsystemd (MIRROWEN_SD_BUS unset) has no
// night light.
#include <array>
#include <cstdint>
#include <string>

#include "cli/sensor/sources/night_light.h"

#if defined(MIRROWEN_SD_BUS)
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#endif

namespace mirrowen_cli {

namespace {

// One desktop's night light: where its two properties are.
struct NightLightService {
    const char* device;  // the device's printable name
    const char* service;
    const char* object;
    const char* interface;
    const char* temperature;  // kelvin (u)
    const char* active;       // whether it is on now (b)
};

constexpr std::array<NightLightService, 3> kServices = {{
    {"GNOME night light", "org.gnome.SettingsDaemon.Color", "/org/gnome/SettingsDaemon/Color",
     "org.gnome.SettingsDaemon.Color", "Temperature", "NightLightActive"},
    {"Plasma 6 night light", "org.kde.KWin.NightLight", "/org/kde/KWin/NightLight",
     "org.kde.KWin.NightLight", "currentTemperature", "running"},
    {"Plasma 5 night light", "org.kde.KWin", "/ColorCorrect", "org.kde.kwin.ColorCorrect",
     "currentTemperature", "running"},
}};

// The longest one look at the bus takes, every call included.
constexpr double kLookSeconds = 0.5;
constexpr char kNoAnswer[] = "no answer within 0.5 s";

// What the bus said about one property.
struct PropertyAnswer {
    enum class State { kPending, kNumber, kBoolean, kAbsent, kFailed };
    State state = State::kPending;
    std::uint32_t value = 0;
    std::string failure;  // kFailed: what went wrong, in words
};

struct ServiceAnswer {
    PropertyAnswer temperature;
    PropertyAnswer active;
};

using Answers = std::array<ServiceAnswer, kServices.size()>;

// The report of one desktop's night light from what its service answered.
DeviceReport ReportOf(const NightLightService& service, const ServiceAnswer& answer) {
    using State = PropertyAnswer::State;
    DeviceReport report;
    report.name = service.device;
    const PropertyAnswer& temperature = answer.temperature;
    const PropertyAnswer& active = answer.active;
    if (temperature.state == State::kAbsent || active.state == State::kAbsent) {
        report.reads = "not on the session bus";
        return report;
    }
    for (const PropertyAnswer* property : {&temperature, &active}) {
        if (property->state == State::kFailed) {
            report.reads = property->failure;
            return report;
        }
        if (property->state == State::kPending) {
            report.reads = kNoAnswer;
            return report;
        }
    }
    if (temperature.state != State::kNumber || active.state != State::kBoolean) {
        report.reads = std::string("answered ") + service.temperature + " or " + service.active +
                       " with a value of another type";
        return report;
    }
    report.measuresColour = true;
    if (active.value == 0) {
        report.reads =
            "off (" + std::to_string(kNightLightOffKelvin) + " K, the display's own white)";
        report.sample = LightSample{true, static_cast<double>(kNightLightOffKelvin), ""};
        return report;
    }
    report.reads = "active at " + std::to_string(temperature.value) + " K";
    if (temperature.value < kNightLightLowestKelvin ||
        temperature.value > kNightLightHighestKelvin) {
        report.sample.reason = std::to_string(temperature.value) +
                               " K is not a plausible night light (" +
                               std::to_string(kNightLightLowestKelvin) + " to " +
                               std::to_string(kNightLightHighestKelvin) + " K)";
        return report;
    }
    report.sample = LightSample{true, static_cast<double>(temperature.value), ""};
    return report;
}

#if defined(MIRROWEN_SD_BUS)

// Errors that mean the service, its object or its property is not there.
bool MeansAbsent(const char* name) {
    for (const char* absent :
         {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
          "org.freedesktop.DBus.Error.UnknownObject", "org.freedesktop.DBus.Error.UnknownInterface",
          "org.freedesktop.DBus.Error.UnknownProperty",
          "org.freedesktop.DBus.Error.UnknownMethod"}) {
        if (std::strcmp(name, absent) == 0) {
            return true;
        }
    }
    return false;
}

// One property asked: where its answer goes, and the count of calls left.
struct PropertyCall {
    PropertyAnswer* answer = nullptr;
    int* left = nullptr;
};

// The reply to Properties.Get: a variant holding a number or a boolean.
void TakeReply(sd_bus_message* reply, PropertyAnswer* answer) {
    using State = PropertyAnswer::State;
    if (sd_bus_message_is_method_error(reply, nullptr) > 0) {
        const sd_bus_error* error = sd_bus_message_get_error(reply);
        const char* name = error != nullptr && error->name != nullptr ? error->name : "";
        if (MeansAbsent(name)) {
            answer->state = State::kAbsent;
        } else if (std::strcmp(name, "org.freedesktop.DBus.Error.NoReply") == 0 ||
                   std::strcmp(name, "org.freedesktop.DBus.Error.Timeout") == 0) {
            answer->state = State::kFailed;
            answer->failure = kNoAnswer;
        } else {
            answer->state = State::kFailed;
            answer->failure =
                std::string("answered with the error ") + (*name != '\0' ? name : "(unnamed)");
        }
        return;
    }
    char type = 0;
    const char* contents = nullptr;
    answer->state = State::kFailed;
    answer->failure = "answered with something other than a number or a boolean";
    if (sd_bus_message_peek_type(reply, &type, &contents) <= 0 || type != 'v' ||
        contents == nullptr || sd_bus_message_enter_container(reply, 'v', contents) <= 0) {
        return;
    }
    if (std::strcmp(contents, "u") == 0) {
        std::uint32_t value = 0;
        if (sd_bus_message_read_basic(reply, 'u', &value) > 0) {
            *answer = PropertyAnswer{State::kNumber, value, ""};
        }
    } else if (std::strcmp(contents, "i") == 0) {
        std::int32_t value = 0;
        if (sd_bus_message_read_basic(reply, 'i', &value) > 0 && value >= 0) {
            *answer = PropertyAnswer{State::kNumber, static_cast<std::uint32_t>(value), ""};
        }
    } else if (std::strcmp(contents, "b") == 0) {
        int value = 0;
        if (sd_bus_message_read_basic(reply, 'b', &value) > 0) {
            *answer = PropertyAnswer{State::kBoolean, value != 0 ? 1u : 0u, ""};
        }
    }
}

int OnReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    PropertyCall* call = static_cast<PropertyCall*>(userdata);
    if (call->answer->state == PropertyAnswer::State::kPending) {
        TakeReply(reply, call->answer);
        --*call->left;
    }
    return 0;
}

struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};

std::string ErrnoText(int negative) { return std::strerror(-negative); }

// Asks for one property; false when the call could not even be sent.
bool AskProperty(sd_bus* bus, const NightLightService& service, const char* property,
                 PropertyCall* call, std::unique_ptr<sd_bus_slot, SlotUnref>* slot) {
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_call(bus, &raw, service.service, service.object,
                                           "org.freedesktop.DBus.Properties", "Get");
    const std::unique_ptr<sd_bus_message, MessageUnref> message(raw);
    if (r >= 0) {
        r = sd_bus_message_append(message.get(), "ss", service.interface, property);
    }
    if (r >= 0) {
        // A night light that is not running is not started for a look.
        r = sd_bus_message_set_auto_start(message.get(), 0);
    }
    sd_bus_slot* made = nullptr;
    if (r >= 0) {
        r = sd_bus_call_async(bus, &made, message.get(), OnReply, call,
                              static_cast<std::uint64_t>(kLookSeconds * 1e6));
    }
    if (r < 0) {
        call->answer->state = PropertyAnswer::State::kFailed;
        call->answer->failure = "could not be asked (" + ErrnoText(r) + ")";
        return false;
    }
    slot->reset(made);
    return true;
}

#endif

// Fills `answers` from the session bus; "" when it could be asked, else
// why not.
std::string AskSessionBus(Answers* answers) {
#if defined(MIRROWEN_SD_BUS)
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
        return "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
    }
    sd_bus* opened = nullptr;
    const int r = sd_bus_open_user(&opened);
    if (r < 0) {
        return "no session bus (" + ErrnoText(r) + ")";
    }
    const std::unique_ptr<sd_bus, BusClose> bus(opened);
    sd_bus_set_method_call_timeout(bus.get(), static_cast<std::uint64_t>(kLookSeconds * 1e6));

    // The slots go before the bus, so no reply reaches a call that is gone.
    int left = 0;
    std::array<PropertyCall, 2 * kServices.size()> calls;
    std::vector<std::unique_ptr<sd_bus_slot, SlotUnref>> slots(calls.size());
    for (std::size_t i = 0; i < kServices.size(); ++i) {
        calls[2 * i] = PropertyCall{&(*answers)[i].temperature, &left};
        calls[2 * i + 1] = PropertyCall{&(*answers)[i].active, &left};
        left += AskProperty(bus.get(), kServices[i], kServices[i].temperature, &calls[2 * i],
                            &slots[2 * i]);
        left += AskProperty(bus.get(), kServices[i], kServices[i].active, &calls[2 * i + 1],
                            &slots[2 * i + 1]);
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kLookSeconds));
    while (left > 0) {
        const int processed = sd_bus_process(bus.get(), nullptr);
        if (processed < 0) {
            if (sd_bus_is_ready(bus.get()) <= 0) {
                return "no session bus (" + ErrnoText(processed) + ")";
            }
            break;  // what is still pending reads as unanswered
        }
        if (processed > 0) {
            continue;
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (wait <= 0) {
            break;
        }
        if (sd_bus_wait(bus.get(), static_cast<std::uint64_t>(wait)) < 0) {
            break;
        }
    }
    if (left > 0 && sd_bus_is_ready(bus.get()) <= 0) {
        return std::string("no session bus (") + kNoAnswer + ")";
    }
    return {};
#else
    (void)answers;
    return "built without D-Bus";
#endif
}

class SessionNightLight : public LightSource {
public:
    std::string Title() const override { return "night light (session bus)"; }

    SourceScan Scan() override {
        Answers answers;
        const std::string noBus = AskSessionBus(&answers);
        if (!noBus.empty()) {
            return SourceScan{{}, -1, noBus};
        }
        SourceScan scan;
        for (std::size_t i = 0; i < kServices.size(); ++i) {
            scan.devices.push_back(ReportOf(kServices[i], answers[i]));
            if (scan.chosen < 0 && scan.devices.back().measuresColour) {
                scan.chosen = static_cast<int>(i);
            }
        }
        if (scan.chosen < 0) {
            scan.absent = "no night light on the session bus";
        }
        return scan;
    }
};

}  // namespace

std::unique_ptr<LightSource> MakeSessionNightLightSource() {
    return std::make_unique<SessionNightLight>();
}

}  // namespace mirrowen_cli
