// SPDX-License-Identifier: MIT
#include "cli/sensor/setting_publisher.h"

#include <cmath>
#include <ctime>
#include <vector>

#include "cli/common/printable.h"
#include "cli/settings/settings_file.h"
#include "cli/settings/settings_store.h"
#include "cli/settings/settings_value.h"
#include "settings/settings_keys.h"

namespace mirrowen_cli {

namespace {

// The time now in UTC, as ISO 8601: 2027-01-04T07:30:00Z.
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts = {};
#if defined(_WIN32)
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// A store text is ASCII: anything else becomes '?'.
std::string AsciiText(const std::string& text) {
    std::string ascii;
    for (unsigned char c : text) {
        ascii += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return ascii.substr(0, 100);
}

class StorePublisher : public SettingPublisher {
public:
    explicit StorePublisher(std::string file) : file_(std::move(file)) {}

    bool Publish(std::int32_t sensorCct, const std::string& source,
                 std::string* error) override {
        using mirrowen::Hive;
        const std::vector<SettingsValue> values = {
            {Hive::kLocalMachine, mirrowen::kSensorCctValue, false, sensorCct, {}},
            {Hive::kLocalMachine, mirrowen::kSensorSourceValue, true, 0, AsciiText(source)},
            {Hive::kLocalMachine, mirrowen::kSensorTimeValue, true, 0, UtcNow()},
            {Hive::kLocalMachine, mirrowen::kSensorPublishedValue, false, sensorCct, {}},
        };
        std::vector<std::string> done;
        return file_.empty() ? WriteSettings(values, &done, error)
                             : WriteSettingsFile(file_, values, &done, error);
    }

    std::string Where() const override {
        return file_.empty() ? MachineSettingsPlace() : Quoted(file_);
    }

private:
    std::string file_;
};

}  // namespace

std::int32_t SensorSettingOf(double kelvin) {
    // Sources give 1000 K to 25 000 K; anything else is held in range.
    const double held = std::isfinite(kelvin) ? std::fmin(std::fmax(kelvin, 0.0), 1e6) : 0.0;
    return static_cast<std::int32_t>(std::lround(held / 10.0) * 10);
}

std::unique_ptr<SettingPublisher> MakeStorePublisher(const std::string& file) {
    return std::make_unique<StorePublisher>(file);
}

}  // namespace mirrowen_cli
