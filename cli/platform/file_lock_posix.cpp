// SPDX-License-Identifier: MIT
// File locks outside Windows: flock(2) on the lock file, which the kernel
// releases when the last descriptor of it closes, also when the process is
// killed.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/common/printable.h"
#include "cli/platform/file_lock.h"

namespace mirrowen_cli {

bool FileLock::OpenLockFile(const std::string& path, std::intptr_t* file, std::string* error) {
    // Read-only is enough for flock, so that a lock file that is not the
    // process's own can still be locked.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        *error = "cannot open the lock file " + Quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    *file = fd;
    return true;
}

FileLock::Attempt FileLock::TryLock(std::intptr_t file, const std::string& path,
                                    std::string* error) {
    if (flock(static_cast<int>(file), LOCK_EX | LOCK_NB) == 0) {
        return Attempt::kLocked;
    }
    if (errno == EWOULDBLOCK || errno == EINTR) {
        return Attempt::kHeld;
    }
    *error = "cannot lock " + Quoted(path) + ": " + std::strerror(errno);
    return Attempt::kFailed;
}

void FileLock::CloseLockFile(std::intptr_t file) { close(static_cast<int>(file)); }

}  // namespace mirrowen_cli
