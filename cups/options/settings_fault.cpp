// SPDX-License-Identifier: MIT
#include "settings_fault.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "settings/hive_files.h"
#include "settings/registry.h"
#include "settings/settings_keys.h"

namespace mirrowen_filter {

std::string MachineSettingsFault(std::string* path) {
    const mirrowen::HiveFile file = mirrowen::OpenSystemHiveFile();
    *path = file.path().empty() ? mirrowen::SystemHiveFile() : file.path();
    if (file.fd() < 0) {
        return mirrowen::NoHiveFileThere(file.error()) ? "" : std::strerror(file.error());
    }
    struct stat info {};
    if (fstat(file.fd(), &info) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return "it is a directory";
    }
    if (!S_ISREG(info.st_mode)) {
        return "it is no regular file";
    }
    // The readers' own reading of it, in a snapshot of its own.
    mirrowen::RegistrySnapshot snapshot;
    mirrowen::RegistryKey* key = nullptr;
    const std::int32_t status = mirrowen::OpenRegistryKey(snapshot, mirrowen::Hive::kLocalMachine,
                                                          mirrowen::kPrinterKey, &key);
    if (key != nullptr) {
        mirrowen::CloseRegistryKey(key);
    }
    switch (status) {
        case mirrowen::kErrorBadDb:
            return "it does not follow the .reg format, or is larger than 1 MiB";
        case mirrowen::kErrorAccessDenied: return "it cannot be read";
        default: break;
    }
    return "";
}

}  // namespace mirrowen_filter
