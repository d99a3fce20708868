// SPDX-License-Identifier: MIT
// File locks outside Windows: flock(2) on the lock file, which the kernel
// releases when the last descriptor of it closes, also when the process is
// killed. Waiting polls a lock that is not blocking, so that the wait has an
// end without signals.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "cli/common/printable.h"
#include "cli/platform/file_lock.h"

namespace mirrowen_cli {

bool FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                       std::string* error, bool* busy) {
    Release();
    if (busy != nullptr) {
        *busy = false;
    }
    // Read-only is enough for flock, so that a lock file that is not the
    // process's own can still be locked.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        *error = "cannot open the lock file " + Quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Polled at 1 ms, then ever less often up to every 20 ms.
    std::chrono::milliseconds pause(1);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = "cannot lock " + Quoted(path) + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = Quoted(path) + " is held by another writer";
            if (busy != nullptr) {
                *busy = true;
            }
            close(fd);
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    file_ = fd;
    return true;
}

void FileLock::Release() {
    if (file_ != -1) {
        close(static_cast<int>(file_));  // closing lets go of the lock
        file_ = -1;
    }
}

}  // namespace mirrowen_cli
