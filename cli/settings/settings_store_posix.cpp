// SPDX-License-Identifier: MIT
// The settings outside Windows: the .reg files that the library reads in
// place of the two hives, at the XDG places it looks at.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/platform/file_system.h"
#include "cli/settings/settings_file.h"
#include "cli/settings/settings_store.h"
#include "settings/hive_files.h"

namespace mirrowen_cli {

namespace {

// The file that stands in for `hive`, or "" with `*error` set.
std::string HiveFile(SettingsHive hive, std::string* error) {
    if (hive == SettingsHive::kUser) {
        const std::string file = mirrowen::UserHiveFile();
        if (file.empty()) {
            *error = "neither XDG_CONFIG_HOME nor HOME names an absolute folder, so there is no "
                     "user settings file; give one with --file PATH";
        }
        return file;
    }
    const std::string file = mirrowen::SystemHiveFile();
    if (file.empty()) {
        *error = "XDG_CONFIG_DIRS names no absolute folder, so there is no machine-wide settings "
                 "file; give one with --file PATH";
    }
    return file;
}

// What is wrong with a hive file for a reader, or "" when nothing is.
std::string FileState(const std::string& path, SettingsHive hive) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return mirrowen::NoHiveFileThere(errno) ? "not found"
                                                : std::string("cannot be read: ") +
                                                      std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return "cannot be read: not a regular file";
    }
    Bytes bytes;
    std::string error;
    if (!ReadWholeFile(path, &bytes, &error)) {
        return "cannot be read: " + error;
    }
    if (bytes.size() > mirrowen::kMaxHiveFileBytes) {
        return "larger than 1 MiB, more than a settings file may hold";
    }
    mirrowen::RegFileKeys keys;
    mirrowen::RegFileLayout layout;
    if (!mirrowen::ParseRegFile(bytes.data(), bytes.size(), RegFileHiveName(hive), &keys,
                                &layout)) {
        return "does not follow the .reg format: " + FaultText(layout);
    }
    return {};
}

}  // namespace

bool WriteSettings(const std::vector<SettingsValue>& values, std::vector<std::string>* done,
                   std::string* error) {
    // Both files are read and checked before either is replaced; the
    // machine-wide one, which more often refuses, is replaced first.
    std::vector<std::pair<SettingsHive, PlannedFile>> plans;
    for (SettingsHive hive : {SettingsHive::kMachine, SettingsHive::kUser}) {
        const std::vector<SettingsValue> ofHive = ValuesOfHive(values, hive);
        if (ofHive.empty()) {
            continue;
        }
        const std::string path = HiveFile(hive, error);
        PlannedFile plan;
        if (path.empty() || !PlanSettingsFile(path, ofHive, &plan, error)) {
            return false;
        }
        plans.emplace_back(hive, plan);
    }
    for (const auto& [hive, plan] : plans) {
        if (!CommitSettingsFile(plan, error)) {
            if (hive == SettingsHive::kMachine) {
                *error += "; the sensor setting and the factors apply to the whole machine: "
                          "run the command as root (with sudo, say), or write another file "
                          "with --file PATH";
            }
            return false;
        }
        done->push_back(plan.done);
    }
    return true;
}

std::vector<SettingsSource> DescribeSettingsSources() {
    std::vector<SettingsSource> sources;
    std::string error;
    const std::string user = HiveFile(SettingsHive::kUser, &error);
    sources.push_back({"user file", user.empty() ? "none" : user,
                       user.empty() ? error : FileState(user, SettingsHive::kUser)});
    const std::string machine = HiveFile(SettingsHive::kMachine, &error);
    SettingsSource source{"machine file", machine.empty() ? "none" : machine,
                          machine.empty() ? error : FileState(machine, SettingsHive::kMachine)};
    const std::vector<std::string> places = mirrowen::SystemHiveFiles();
    if (source.state == "not found" && places.size() > 1) {
        source.state += " (nor in the other folders of XDG_CONFIG_DIRS)";
    }
    sources.push_back(source);
    return sources;
}

}  // namespace mirrowen_cli
