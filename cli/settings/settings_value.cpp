// SPDX-License-Identifier: MIT
#include "cli/settings/settings_value.h"

#include "settings/reg_file_writer.h"

namespace mirrowen_cli {

std::vector<SettingsValue> ValuesOfHive(const std::vector<SettingsValue>& values,
                                        mirrowen::Hive hive) {
    std::vector<SettingsValue> ofHive;
    for (const SettingsValue& value : values) {
        if (value.hive == hive) {
            ofHive.push_back(value);
        }
    }
    return ofHive;
}

std::string DescribeValues(const std::vector<SettingsValue>& values) {
    std::string text;
    for (const SettingsValue& value : values) {
        text += text.empty() ? "" : ", ";
        text += NameText(value.name) + " = ";
        text += value.isText ? mirrowen::TextData(value.text) : std::to_string(value.number);
    }
    return text;
}

std::string SettingsKeyName(mirrowen::Hive hive) {
    return NameText(mirrowen::HiveName(hive)) + "\\" + NameText(mirrowen::SettingsKeyOf(hive));
}

std::string NameText(std::u16string_view name) {
    std::string text;
    for (char16_t c : name) {
        text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return text;
}

}  // namespace mirrowen_cli
