// SPDX-License-Identifier: MIT
#include "cli/platform/file_lock.h"

#include <utility>

#include "cli/platform/output_file.h"

namespace mirrowen_cli {

FileLock::FileLock(FileLock&& other) noexcept : file_(std::exchange(other.file_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        file_ = std::exchange(other.file_, -1);
    }
    return *this;
}

std::string LockFileOf(const std::string& path) { return FileBehindLinks(path) + ".lock"; }

}  // namespace mirrowen_cli
