// SPDX-License-Identifier: MIT
// The settings outside Windows: the .reg files that the library reads in
// place of the two hives, found as the library finds them (hive_files.h).
#include <cstring>
#include <memory>
#include <utility>

#include "cli/common/printable.h"
#include "cli/settings/settings_file.h"
#include "cli/settings/settings_store.h"
#include "settings/hive_files.h"

namespace mirrowen_cli {

namespace {

using mirrowen::Hive;

// The file that `mirrowen settings set` writes for `hive`, or "" with
// `*error` set.
std::string PlaceToWrite(Hive hive, std::string* error) {
    if (hive == Hive::kCurrentUser) {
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

// What is wrong with the hive file that the library opened for `hive`, as
// its reader sees it, or "" when nothing is.
std::string FileState(const mirrowen::HiveFile& file, Hive hive) {
    if (file.fd() < 0) {
        return mirrowen::NoHiveFileThere(file.error())
                   ? "not found"
                   : std::string("cannot be read: ") + std::strerror(file.error());
    }
    std::vector<std::uint8_t> bytes;
    int error = 0;
    switch (file.Read(&bytes, &error)) {
        case mirrowen::HiveRead::kRead: break;
        case mirrowen::HiveRead::kNotRegularFile: return "cannot be read: not a regular file";
        case mirrowen::HiveRead::kTooLarge:
            return "larger than 1 MiB, more than a settings file may hold";
        case mirrowen::HiveRead::kFailed:
            return std::string("cannot be read: ") + std::strerror(error);
    }
    mirrowen::RegFileKeys keys;
    mirrowen::RegFileLayout layout;
    if (!mirrowen::ParseRegFile(bytes.data(), bytes.size(), mirrowen::HiveName(hive), &keys,
                                &layout)) {
        return "does not follow the .reg format: " + FaultText(layout);
    }
    return {};
}

}  // namespace

bool WriteSettings(const std::vector<SettingsValue>& values, std::vector<std::string>* done,
                   std::string* error) {
    // Both files are locked, read and checked before either is replaced; the
    // machine-wide one, which more often refuses, first. Every writer locks
    // in this order, so that two never wait for each other.
    std::vector<std::unique_ptr<PlannedFile>> plans;
    for (Hive hive : {Hive::kLocalMachine, Hive::kCurrentUser}) {
        const std::vector<SettingsValue> ofHive = ValuesOfHive(values, hive);
        if (ofHive.empty()) {
            continue;
        }
        const std::string path = PlaceToWrite(hive, error);
        if (path.empty()) {
            return false;
        }
        auto plan = std::make_unique<PlannedFile>();
        bool forbidden = false;
        if (!PlanSettingsFile(path, ofHive, plan.get(), error, &forbidden)) {
            if (forbidden && hive == Hive::kLocalMachine) {
                *error += "; the sensor setting and the factors apply to the whole machine: "
                          "run the command as root (with sudo, say), or write another file "
                          "with --file PATH";
            }
            return false;
        }
        plans.push_back(std::move(plan));
    }
    for (const std::unique_ptr<PlannedFile>& plan : plans) {
        if (!CommitSettingsFile(plan.get(), error)) {
            return false;
        }
        done->push_back(plan->done);
    }
    return true;
}

std::vector<SettingsSource> DescribeSettingsSources() {
    std::vector<SettingsSource> sources;
    std::string error;
    const std::string user = mirrowen::UserHiveFile();
    if (user.empty()) {
        PlaceToWrite(Hive::kCurrentUser, &error);
        sources.push_back({"user file", "none", error});
    } else {
        sources.push_back({"user file", Printable(user),
                           FileState(mirrowen::OpenUserHiveFile(), Hive::kCurrentUser)});
    }
    // The machine-wide file where the library finds one, else the place
    // where `settings set` would make it.
    const std::vector<std::string> places = mirrowen::SystemHiveFiles();
    if (places.empty()) {
        PlaceToWrite(Hive::kLocalMachine, &error);
        sources.push_back({"machine file", "none", error});
        return sources;
    }
    const mirrowen::HiveFile found = mirrowen::OpenSystemHiveFile();
    // Places come from the environment, which may hold any byte.
    SettingsSource source{"machine file",
                          Printable(found.path().empty() ? places.front() : found.path()),
                          FileState(found, Hive::kLocalMachine)};
    if (source.state == "not found" && places.size() > 1) {
        source.state += " (nor in the other folders of XDG_CONFIG_DIRS)";
    }
    sources.push_back(source);
    return sources;
}

std::string MachineSettingsPlace() {
    const mirrowen::HiveFile found = mirrowen::OpenSystemHiveFile();
    if (!found.path().empty()) {
        return Printable(found.path());
    }
    const std::string file = mirrowen::SystemHiveFile();
    return file.empty() ? "none" : Printable(file);
}

SensorValues ReadSensorValues() {
    SensorValues values;
    const mirrowen::HiveFile file = mirrowen::OpenSystemHiveFile();
    std::vector<std::uint8_t> bytes;
    int error = 0;
    mirrowen::RegFileKeys keys;
    if (file.fd() < 0 || file.Read(&bytes, &error) != mirrowen::HiveRead::kRead ||
        !mirrowen::ParseRegFile(bytes.data(), bytes.size(), mirrowen::HiveName(Hive::kLocalMachine),
                                &keys)) {
        return values;
    }
    // The value's data as the library reads it: the last definition counts.
    auto data = [&keys](const char16_t* name) -> const std::vector<std::uint8_t>* {
        const std::vector<std::uint8_t>* found = nullptr;
        for (const mirrowen::RegFileKey& key : keys) {
            if (mirrowen::SameRegistryName(key.path, mirrowen::kPrinterKey)) {
                for (const mirrowen::RegFileValue& value : key.values) {
                    if (mirrowen::SameRegistryName(value.name, name)) {
                        found = &value.data;
                    }
                }
            }
        }
        return found;
    };
    auto number = [&data](const char16_t* name) -> std::optional<std::int32_t> {
        const std::vector<std::uint8_t>* held = data(name);
        if (held == nullptr || held->size() != 4) {
            return std::nullopt;
        }
        const std::vector<std::uint8_t>& b = *held;
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    };
    // REG_SZ: UTF-16LE up to the first zero.
    auto text = [&data](const char16_t* name) -> std::optional<std::string> {
        const std::vector<std::uint8_t>* held = data(name);
        if (held == nullptr) {
            return std::nullopt;
        }
        const std::vector<std::uint8_t>& b = *held;
        std::string ascii;
        for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
            const unsigned unit = b[i] | b[i + 1] << 8;
            if (unit == 0) {
                break;
            }
            ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return ascii;
    };
    values.sensorCct = number(mirrowen::kSensorCctValue);
    values.published = number(mirrowen::kSensorPublishedValue);
    values.source = text(mirrowen::kSensorSourceValue);
    values.time = text(mirrowen::kSensorTimeValue);
    return values;
}

std::string SettingsPlacesText() {
    return "The user's values go to $XDG_CONFIG_HOME/mirrowen/user.reg ($HOME/.config when\n"
           "unset), the machine-wide ones to mirrowen/system.reg in the first folder of\n"
           "$XDG_CONFIG_DIRS (/etc/xdg when unset) that has one, or in the first folder\n"
           "when none has; writing there needs root's rights (sudo). Run the command as\n"
           "yourself for your own values: under sudo it would write root's user file.\n"
           "An existing file keeps every other line, its encoding and its line ends; it is\n"
           "replaced whole, by a new file renamed over it, and left alone when it does not\n"
           "follow the .reg format or is read-only. Writers of one file take turns through\n"
           "a lock file beside it (NAME.lock), waiting up to " +
           std::to_string(kSettingsWriterWait.count() / 1000) + " seconds for each other.\n";
}

}  // namespace mirrowen_cli
