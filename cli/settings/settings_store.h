// SPDX-License-Identifier: MIT
// Where the colour-follow settings live, and writing them there: the
// registry on Windows, the .reg files of the XDG configuration directories
// elsewhere.
#ifndef MIRROWEN_CLI_SETTINGS_SETTINGS_STORE_H
#define MIRROWEN_CLI_SETTINGS_SETTINGS_STORE_H

#include <cstdint>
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

// What `mirrowen sensor` wrote beside the sensor setting, read from the
// machine-wide place. `found` is true when SensorCCT is still the setting
// it published there (SensorPublished), not one set by other means since.
struct SensorPublication {
    bool found = false;
    std::int32_t sensorCct = 0;  // SensorCCT
    std::string source;          // SensorSource
    std::string time;            // SensorTime
};
SensorPublication ReadSensorPublication();

// The places that `mirrowen settings set` writes to, for its help: one
// paragraph, lines within 80 columns, ending with a line end.
std::string SettingsPlacesText();

}  // namespace mirrowen_cli

#endif
