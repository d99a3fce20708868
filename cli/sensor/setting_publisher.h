// SPDX-License-Identifier: MIT
// Writing the sensor setting where automatic mode reads it: SensorCCT, and
// beside it, for people, where it came from and when (SensorSource,
// SensorTime, which the library does not read). Every other value and line
// of the store stays as it is; the settings writer takes turns with other
// writers and replaces a file only whole, and leaves alone one it cannot
// parse.
#ifndef MIRROWEN_CLI_SENSOR_SETTING_PUBLISHER_H
#define MIRROWEN_CLI_SENSOR_SETTING_PUBLISHER_H

#include <cstdint>
#include <memory>
#include <string>

namespace mirrowen_cli {

// The sensor setting of a colour temperature: kelvin rounded to 10 K.
std::int32_t SensorSettingOf(double kelvin);

class SettingPublisher {
public:
    virtual ~SettingPublisher() = default;
    // Writes `sensorCct` as published by `source` (a device's name). False
    // with a one-line `*error` when the store cannot be written now.
    virtual bool Publish(std::int32_t sensorCct, const std::string& source,
                         std::string* error) = 0;
    // Where it writes, printable.
    virtual std::string Where() const = 0;
};

// The machine-wide store as `mirrowen settings set --sensor` finds it, or the
// .reg file `file` when not "".
std::unique_ptr<SettingPublisher> MakeStorePublisher(const std::string& file);

}  // namespace mirrowen_cli

#endif
