// SPDX-License-Identifier: MIT
// A colour-follow value to be set, and the names the command gives values
// and keys in its messages and help, all from settings/settings_keys.h.
#ifndef MIRROWEN_CLI_SETTINGS_SETTINGS_VALUE_H
#define MIRROWEN_CLI_SETTINGS_SETTINGS_VALUE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_keys.h"

namespace mirrowen_cli {

// One value of a settings key: a REG_DWORD number or a REG_SZ text.
struct SettingsValue {
    mirrowen::Hive hive;
    std::u16string name;
    bool isText = false;
    std::int32_t number = 0;
    std::string text;  // ASCII
};

// The values of `values` that belong to `hive`, in their order.
std::vector<SettingsValue> ValuesOfHive(const std::vector<SettingsValue>& values,
                                        mirrowen::Hive hive);

// "NAME = 2, NAME = \"0.5\"", with the header's names: what a change sets,
// for messages.
std::string DescribeValues(const std::vector<SettingsValue>& values);

// The full name of the key that holds `hive`'s values, as regedit shows it:
// the hive's name, a backslash and the key's path.
std::string SettingsKeyName(mirrowen::Hive hive);

// The header's names (ASCII) as the command's UTF-8 text.
std::string NameText(std::u16string_view name);

}  // namespace mirrowen_cli

#endif
