// SPDX-License-Identifier: MIT
// Where the colour-follow settings live, and writing them there: the
// registry on Windows, the .reg files of the XDG configuration directories
// elsewhere.
#ifndef MIRROWEN_CLI_SETTINGS_SETTINGS_STORE_H
#define MIRROWEN_CLI_SETTINGS_SETTINGS_STORE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/settings/settings_value.h"

namespace mirrowen_cli {

// Writes the values where the library reads them. The machine-wide values
// are written first, and nothing is written when any place refuses (a .reg
// file that does not parse, say). On success `*done` has one line per place
// written; on failure `*error` is one line naming the place and what to do.
bool WriteSettings(const std::vector<SettingsValue>& values, std::vector<std::string>* done,
                   std::string* error);

// Where the settings are read from, one line each: the two files or the two
// keys, with whether they are there, and for a file that does not follow the
// format, the line and the fault.
struct SettingsSource {
    std::string what;  // "user file", "machine key", ...
    std::string where;  // printable: control characters escaped
    std::string state;  // "" when it is there and readable
};
std::vector<SettingsSource> DescribeSettingsSources();

// Where the machine-wide values are written, printable: the file, or the
// key.
std::string MachineSettingsPlace();

// The sensor's values in the machine-wide place, from one reading of it:
// each one absent when it is not there or not of its form (a 4-byte number,
// a text; texts as ASCII, '?' for anything else).
struct SensorValues {
    std::optional<std::int32_t> sensorCct;  // SensorCCT
    std::optional<std::int32_t> published;  // SensorPublished
    std::optional<std::string> source;      // SensorSource
    std::optional<std::string> time;        // SensorTime
};
SensorValues ReadSensorValues();

// What `mirrowen sensor` wrote beside the sensor setting. `found` is true
// when SensorCCT is still the setting it published there, not one set by
// other means since.
struct SensorPublication {
    bool found = false;
    std::int32_t sensorCct = 0;
    std::string source;  // printable
    std::string time;    // printable
};
SensorPublication ReadSensorPublication();

// The places that `mirrowen settings set` writes to, for its help: one
// paragraph, lines within 80 columns, ending with a line end.
std::string SettingsPlacesText();

}  // namespace mirrowen_cli

#endif
