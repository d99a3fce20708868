// SPDX-License-Identifier: MIT
// Where the colour-follow settings live, and writing them there: the
// registry on Windows, the .reg files of the XDG configuration directories
// elsewhere, or one .reg file that the user names.
#ifndef MIRROWEN_CLI_SETTINGS_SETTINGS_STORE_H
#define MIRROWEN_CLI_SETTINGS_SETTINGS_STORE_H

#include <cstdint>
#include <string>
#include <vector>

namespace mirrowen_cli {

enum class SettingsHive {
    kUser,     // HKEY_CURRENT_USER: the user's mode and manual setting
    kMachine,  // HKEY_LOCAL_MACHINE: the sensor's setting and factors
};

// One value of a settings key: a REG_DWORD number or a REG_SZ text.
struct SettingsValue {
    SettingsHive hive;
    std::u16string name;
    bool isText = false;
    std::int32_t number = 0;
    std::string text;  // ASCII
};

// The key below the hive that holds `hive`'s values, and its full name.
std::u16string SettingsKey(SettingsHive hive);
std::string SettingsKeyName(SettingsHive hive);

// The values of `values` that belong to `hive`, in their order.
std::vector<SettingsValue> ValuesOfHive(const std::vector<SettingsValue>& values,
                                        SettingsHive hive);

// "AutoColorFollow = 2, ManualCCT = 4000": what a change sets, for messages.
std::string DescribeValues(const std::vector<SettingsValue>& values);

// Writes the values where the library reads them. The machine-wide values
// are written first, and nothing is written when any place refuses (a .reg
// file that does not parse, say). On success `*done` has one line per place
// written; on failure `*error` is one line naming the place and what to do.
bool WriteSettings(const std::vector<SettingsValue>& values, std::vector<std::string>* done,
                   std::string* error);

// Writes the values of both hives into the one .reg file `path`, which the
// library does not read by itself (to be imported, or for a test).
bool WriteSettingsFile(const std::string& path, const std::vector<SettingsValue>& values,
                       std::vector<std::string>* done, std::string* error);

// Where the settings are read from, one line each: the two files or the two
// keys, with whether they are there, and for a file that does not follow the
// format, the line and the fault.
struct SettingsSource {
    std::string what;  // "user file", "machine key", ...
    std::string where;
    std::string state;  // "" when it is there and readable
};
std::vector<SettingsSource> DescribeSettingsSources();

}  // namespace mirrowen_cli

#endif
