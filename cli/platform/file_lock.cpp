// SPDX-License-Identifier: MIT
// What file locks are on every platform: the wait for the lock, polled so
// that it has an end without signals, over each platform's attempts.
#include "cli/platform/file_lock.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "cli/common/printable.h"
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

bool FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                       std::string* error, bool* busy) {
    Release();
    if (busy != nullptr) {
        *busy = false;
    }
    std::intptr_t file = -1;
    if (!OpenLockFile(path, &file, error)) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Polled at 1 ms, then ever less often up to every 20 ms.
    std::chrono::milliseconds pause(1);
    for (;;) {
        const Attempt attempt = TryLock(file, path, error);
        if (attempt == Attempt::kLocked) {
            file_ = file;
            return true;
        }
        if (attempt == Attempt::kFailed) {
            CloseLockFile(file);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = Quoted(path) + " is held by another writer";
            if (busy != nullptr) {
                *busy = true;
            }
            CloseLockFile(file);
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void FileLock::Release() {
    if (file_ != -1) {
        CloseLockFile(file_);
        file_ = -1;
    }
}

std::string LockFileOf(const std::string& path) { return FileBehindLinks(path) + ".lock"; }

}  // namespace mirrowen_cli
