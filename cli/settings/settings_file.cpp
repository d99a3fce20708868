// SPDX-License-Identifier: MIT
#include "cli/settings/settings_file.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "cli/platform/file_system.h"
#include "settings/hive_files.h"
#include "settings/reg_file_writer.h"
#include "settings/settings_keys.h"

namespace mirrowen_cli {

std::u16string SettingsKey(SettingsHive hive) {
    return hive == SettingsHive::kUser ? mirrowen::kColorFollowKey : mirrowen::kPrinterKey;
}

std::string SettingsKeyName(SettingsHive hive) {
    const std::u16string name = RegFileHiveName(hive) + u"\\" + SettingsKey(hive);
    return std::string(name.begin(), name.end());
}

std::u16string RegFileHiveName(SettingsHive hive) {
    return hive == SettingsHive::kUser ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE";
}

std::vector<SettingsValue> ValuesOfHive(const std::vector<SettingsValue>& values,
                                        SettingsHive hive) {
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
        text += std::string(value.name.begin(), value.name.end()) + " = ";
        text += value.isText ? mirrowen::TextData(value.text) : std::to_string(value.number);
    }
    return text;
}

std::string FaultText(const mirrowen::RegFileLayout& layout) {
    return "line " + std::to_string(layout.faultLine) + ": " +
           (layout.fault != nullptr ? layout.fault : "does not follow the .reg format");
}

bool PlanSettingsFile(const std::string& path, const std::vector<SettingsValue>& values,
                      PlannedFile* plan, std::string* error) {
    std::error_code failure;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::u8path(path), failure);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = path + " is not a regular file";
        return false;
    }
    Bytes old;
    bool missing = false;
    std::string readError;
    std::optional<Bytes> existing;
    if (ReadWholeFile(path, &old, &readError, &missing)) {
        existing = std::move(old);
    } else if (!missing) {
        *error = "cannot read " + path + ": " + readError;
        return false;
    }
    std::vector<mirrowen::RegFileSetting> settings;
    for (const SettingsValue& value : values) {
        settings.push_back(mirrowen::RegFileSetting{
            RegFileHiveName(value.hive), SettingsKey(value.hive), value.name,
            value.isText ? mirrowen::TextData(value.text) : mirrowen::DwordData(value.number)});
    }
    mirrowen::RegFileLayout layout;
    if (!mirrowen::SetRegFileValues(existing, settings, &plan->bytes, &layout)) {
        *error = path + ": " + FaultText(layout) +
                 "; the file was left as it is (correct or remove that line, then try again)";
        return false;
    }
    if (plan->bytes.size() > mirrowen::kMaxHiveFileBytes) {
        *error = path + " would be larger than 1 MiB, more than a settings file may hold; "
                        "the file was left as it is";
        return false;
    }
    plan->path = path;
    plan->done = "set " + DescribeValues(values) + " in " + path;
    return true;
}

bool CommitSettingsFile(const PlannedFile& plan, std::string* error) {
    std::string why;
    if (!ReplaceWholeFile(plan.path, plan.bytes, &why)) {
        *error = "cannot write " + plan.path + ": " + why;
        return false;
    }
    return true;
}

bool WriteSettingsFile(const std::string& path, const std::vector<SettingsValue>& values,
                       std::vector<std::string>* done, std::string* error) {
    PlannedFile plan;
    if (!PlanSettingsFile(path, values, &plan, error) || !CommitSettingsFile(plan, error)) {
        return false;
    }
    done->push_back(plan.done);
    return true;
}

}  // namespace mirrowen_cli
