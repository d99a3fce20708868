// SPDX-License-Identifier: MIT
// The IIO source: each device's channels read and judged, and the device
// that measures colour best chosen (the rules: iio_sensors.h).
#include "cli/sensor/sources/iio_sensors.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "cli/common/output_format.h"
#include "cli/common/printable.h"
#include "cli/sensor/sources/iio_sysfs.h"
#include "color/robertson_cct.h"

namespace mirrowen_cli {

namespace {

// A device's name is shown up to this many bytes.
constexpr std::size_t kMaxNameBytes = 64;

// How raw counts are read when their scale makes them implausible, in the
// order tried: the two ways the illuminance's scale is off for chromaticity
// (in 1e-4) and a colour temperature (in kelvin), and the raw number.
struct RawReading {
    double divisor;
    const char* words;
};
constexpr RawReading kRawReadings[] = {
    {1.0, "the raw number"},
    {1000.0, "raw / 1000"},
    {10000.0, "raw / 10 000"},
};

// XYZ in whatever unit the sensor gives: one decimal for the figures of
// tens and more, four significant digits for small ones.
std::string Short(double value) {
    if (std::fabs(value) >= 10.0) {
        return FormatFixed(value, 1);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

bool PlausibleKelvin(double kelvin) { return kelvin >= kLowestKelvin && kelvin <= kHighestKelvin; }
bool PlausibleXy(double value) { return value > kLowestXy && value < kHighestXy; }

// The name file's text as a device's name shows it: "iio:device0 'als'".
std::string DeviceName(const IioEntry& entry, const IioDevice& device) {
    const IioAttribute name = device.Read("name");
    if (name.state != IioAttribute::State::kRead || name.text.empty()) {
        return entry.name;
    }
    std::string text = name.text;
    if (text.size() > kMaxNameBytes) {
        std::size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;  // not within a UTF-8 sequence
        }
        text.resize(cut);
        text += "...";
    }
    return entry.name + " " + Quoted(text);
}

// What one way of measuring colour gave on one device.
struct Attempt {
    bool available = false;  // the device has its channels
    bool usable = false;     // they gave x, y or a colour temperature
    const char* label = "";  // "chromaticity"
    std::string reads;       // "chromaticity x 0.4476, y 0.4074"
    std::string problem;     // when not usable: the sample's reason
    std::string kind;        // the same in words that stay put, for a note
    std::string saturated;   // a channel at full scale: "in_intensity_y_raw at 65535"
    std::string note;        // how an implausible scale was got round
    bool hasXy = false;
    double x = 0.0;
    double y = 0.0;
    double kelvin = 0.0;  // when !hasXy
};

void Fail(Attempt* attempt, std::string problem, const char* kind) {
    attempt->problem = std::move(problem);
    attempt->kind = kind;
}

std::string SaturationOf(std::initializer_list<const IioChannel*> channels) {
    for (const IioChannel* channel : channels) {
        if (channel->saturated) {
            return channel->rawFile + " at " + std::to_string(channel->raw);
        }
    }
    return {};
}

// Raw counts that are implausible as scaled, read the first way of
// kRawReadings that makes every value plausible; the note that says so.
bool ReadRawPlausibly(std::initializer_list<const IioChannel*> channels, bool (*plausible)(double),
                      const char* what, const char* whose, std::vector<double>* values,
                      std::string* note) {
    for (const IioChannel* channel : channels) {
        if (channel->processed || !channel->hasRaw) {
            return false;
        }
    }
    for (const RawReading& reading : kRawReadings) {
        values->clear();
        for (const IioChannel* channel : channels) {
            values->push_back(static_cast<double>(channel->raw) / reading.divisor);
        }
        bool all = true;
        for (const double value : *values) {
            all = all && plausible(value);
        }
        if (all) {
            const std::string& scale = (*channels.begin())->scale;
            *note = std::string(what) + " read as " + reading.words +
                    (scale.empty() ? " (no scale given)"
                                   : ": its scale (" + Printable(scale, 24) + ") is not " + whose);
            return true;
        }
    }
    return false;
}

Attempt TryChromaticity(const IioDevice& device) {
    Attempt attempt;
    attempt.label = "chromaticity";
    const IioChannel x = ReadIioChannel(device, "chromaticity_x", "chromaticity");
    const IioChannel y = ReadIioChannel(device, "chromaticity_y", "chromaticity");
    attempt.available = x.present && y.present;
    if (!attempt.available) {
        return attempt;
    }
    if (!x.readable || !y.readable) {
        attempt.reads = "chromaticity unreadable";
        Fail(&attempt, "chromaticity unreadable", "unreadable");
        return attempt;
    }
    attempt.saturated = SaturationOf({&x, &y});
    attempt.x = x.value;
    attempt.y = y.value;
    const bool zeroRaw = x.hasRaw && y.hasRaw && x.raw == 0 && y.raw == 0;
    if (zeroRaw || (x.value == 0.0 && y.value == 0.0)) {
        attempt.reads = "chromaticity x 0, y 0";
        Fail(&attempt, "stuck chromaticity (0, 0)", "stuck at 0, 0");
        return attempt;
    }
    if (!PlausibleXy(attempt.x) || !PlausibleXy(attempt.y)) {
        std::vector<double> values;
        if (!ReadRawPlausibly({&x, &y}, PlausibleXy, "chromaticity", "these channels'", &values,
                              &attempt.note)) {
            attempt.reads = "chromaticity x " + FormatFixed(attempt.x, 4) + ", y " + FormatFixed(attempt.y, 4);
            Fail(&attempt,
                 "implausible chromaticity (x " + FormatFixed(attempt.x, 4) + ", y " +
                     FormatFixed(attempt.y, 4) + ")",
                 "implausible");
            return attempt;
        }
        attempt.x = values[0];
        attempt.y = values[1];
    }
    attempt.reads = "chromaticity x " + FormatFixed(attempt.x, 4) + ", y " + FormatFixed(attempt.y, 4);
    attempt.usable = true;
    attempt.hasXy = true;
    return attempt;
}

Attempt TryColourTemperature(const IioDevice& device) {
    Attempt attempt;
    attempt.label = "colour temperature";
    const IioChannel cct = ReadIioChannel(device, "colortemp", "colortemp");
    attempt.available = cct.present;
    if (!attempt.available) {
        return attempt;
    }
    if (!cct.readable) {
        attempt.reads = "colour temperature unreadable";
        Fail(&attempt, "colour temperature unreadable", "unreadable");
        return attempt;
    }
    attempt.saturated = SaturationOf({&cct});
    attempt.kelvin = cct.value;
    if (!PlausibleKelvin(attempt.kelvin)) {
        std::vector<double> values;
        if (!ReadRawPlausibly({&cct}, PlausibleKelvin, "colour temperature", "this channel's",
                              &values, &attempt.note)) {
            attempt.reads = "colour temperature " + FormatFixed(attempt.kelvin, 0) + " K";
            Fail(&attempt, "implausible colour temperature (" + FormatFixed(attempt.kelvin, 0) + " K)",
                 "implausible");
            return attempt;
        }
        attempt.kelvin = values[0];
    }
    attempt.reads = "colour temperature " + FormatFixed(attempt.kelvin, 0) + " K";
    attempt.usable = true;
    return attempt;
}

Attempt TryXyz(const IioDevice& device) {
    Attempt attempt;
    attempt.label = "XYZ";
    const IioChannel x = ReadIioChannel(device, "intensity_x", "intensity");
    const IioChannel y = ReadIioChannel(device, "intensity_y", "intensity");
    const IioChannel z = ReadIioChannel(device, "intensity_z", "intensity");
    attempt.available = x.present && y.present && z.present;
    if (!attempt.available) {
        return attempt;
    }
    if (!x.readable || !y.readable || !z.readable) {
        attempt.reads = "XYZ unreadable";
        Fail(&attempt, "XYZ unreadable", "unreadable");
        return attempt;
    }
    attempt.saturated = SaturationOf({&x, &y, &z});
    attempt.reads = "XYZ " + Short(x.value) + ", " + Short(y.value) + ", " + Short(z.value);
    if (x.value == 0.0 && y.value == 0.0 && z.value == 0.0) {
        Fail(&attempt, "stuck XYZ (all 0)", "stuck at 0");
        return attempt;
    }
    if (!mirrowen::XyzToChromaticity(x.value, y.value, z.value, &attempt.x, &attempt.y)) {
        Fail(&attempt, "no chromaticity from XYZ", "unusable");
        return attempt;
    }
    if (!PlausibleXy(attempt.x) || !PlausibleXy(attempt.y)) {
        Fail(&attempt,
             "implausible chromaticity from XYZ (x " + FormatFixed(attempt.x, 4) + ", y " +
                 FormatFixed(attempt.y, 4) + ")",
             "implausible");
        return attempt;
    }
    attempt.usable = true;
    attempt.hasXy = true;
    return attempt;
}

// The sample of the way of measuring that was used last, after the gates.
LightSample SampleOf(const std::vector<Attempt>& tried, const IioChannel& illuminance) {
    LightSample sample;
    const Attempt& used = tried.back();
    if (illuminance.readable && illuminance.value < kDarknessLux) {
        sample.reason = "darkness (" + FormatFixed(illuminance.value, 0) + " lux)";
        return sample;
    }
    const std::string saturated =
        illuminance.saturated ? SaturationOf({&illuminance}) : used.saturated;
    if (!saturated.empty()) {
        sample.reason = "saturated (" + saturated + ")";
        return sample;
    }
    if (!used.usable) {
        sample.reason = tried.front().problem;
        return sample;
    }
    double kelvin = used.kelvin;
    if (used.hasXy) {
        double duv = 0.0;
        if (!mirrowen::ChromaticityToCct(used.x, used.y, &kelvin, &duv)) {
            sample.reason =
                "no colour temperature (x " + FormatFixed(used.x, 4) + ", y " + FormatFixed(used.y, 4) + ")";
            return sample;
        }
        if (std::fabs(duv) > kLargestDuv) {
            sample.reason = "far from white (Duv " + FormatFixed(duv, 3) + ")";
            return sample;
        }
        if (!PlausibleKelvin(kelvin)) {
            sample.reason = "implausible colour temperature (" + FormatFixed(kelvin, 0) + " K)";
            return sample;
        }
    }
    sample.valid = true;
    sample.kelvin = kelvin;
    return sample;
}

struct DeviceLook {
    DeviceReport report;
    int rank = 0;  // 3 chromaticity, 2 colour temperature, 1 XYZ, 0 no colour
};

// One device, or nothing when its entry is gone (a link left by a device
// that was just removed).
std::optional<DeviceLook> LookAt(const std::string& root, const IioEntry& entry) {
    const IioDevice device(root, entry.name);
    if (!device.IsOpen()) {
        return std::nullopt;
    }
    DeviceLook look;
    DeviceReport& report = look.report;
    report.name = DeviceName(entry, device);
    const IioChannel illuminance = ReadIioChannel(device, "illuminance", "illuminance");
    const std::string lux =
        illuminance.readable ? FormatFixed(illuminance.value, 0) + " lux" : "illuminance unreadable";

    std::vector<Attempt> tried;
    Attempt (*const ways[])(const IioDevice&) = {TryChromaticity, TryColourTemperature, TryXyz};
    for (int i = 0; i < 3; ++i) {
        Attempt attempt = ways[i](device);
        if (!attempt.available) {
            continue;
        }
        if (tried.empty()) {
            look.rank = 3 - i;
        }
        tried.push_back(std::move(attempt));
        if (tried.back().usable || !tried.back().saturated.empty()) {
            break;
        }
    }

    if (tried.empty()) {
        if (HasIioChannel(device, "intensity_red") && HasIioChannel(device, "intensity_green") &&
            HasIioChannel(device, "intensity_blue")) {
            report.reads = "red, green, blue only: not used without a calibration matrix";
            if (illuminance.present) {
                report.reads += "; " + lux;
            }
        } else if (illuminance.present) {
            report.reads = "illuminance only (" + lux + ")";
        } else {
            report.reads = "no light channel";
        }
        report.sample.reason = "measures no colour";
        return look;
    }

    report.measuresColour = true;
    std::vector<std::string> notes;
    for (const Attempt& attempt : tried) {
        report.reads += (report.reads.empty() ? "" : "; ") + attempt.reads;
        if (!attempt.note.empty()) {
            notes.push_back(attempt.note);
        }
    }
    if (illuminance.present) {
        report.reads += "; " + lux;
    }
    if (tried.size() > 1 && tried.back().usable) {
        notes.push_back(std::string(tried.front().label) + " " + tried.front().kind + ": " +
                        tried.back().label + " used instead");
    }
    for (const std::string& note : notes) {
        report.note += (report.note.empty() ? "" : "; ") + note;
    }
    report.sample = SampleOf(tried, illuminance);
    return look;
}

class IioSource : public LightSource {
public:
    explicit IioSource(std::string root) : root_(std::move(root)) {}

    std::string Title() const override { return "IIO colour sensors (" + Printable(root_) + ")"; }

    SourceScan Scan() override {
        SourceScan scan;
        std::vector<IioEntry> entries;
        std::string error;
        if (!ListIioDevices(root_, &entries, &error)) {
            scan.absent =
                error.empty() ? "no IIO device" : "cannot read the folder (" + error + ")";
            return scan;
        }
        int bestRank = 0;
        for (const IioEntry& entry : entries) {
            std::optional<DeviceLook> look = LookAt(root_, entry);
            if (!look) {
                continue;
            }
            if (look->rank > bestRank) {
                bestRank = look->rank;
                scan.chosen = static_cast<int>(scan.devices.size());
            }
            scan.devices.push_back(std::move(look->report));
        }
        if (scan.devices.empty()) {
            scan.absent = "no IIO device";
        } else if (scan.chosen < 0) {
            scan.absent = "no device measures colour";
        }
        return scan;
    }

private:
    std::string root_;
};

}  // namespace

std::unique_ptr<LightSource> MakeIioSource(const std::string& root) {
    return std::make_unique<IioSource>(root);
}

}  // namespace mirrowen_cli
