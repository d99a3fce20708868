// SPDX-License-Identifier: MIT
// File locks outside Windows: flock(2) on the lock file, which the kernel
// releases when the last descriptor of it closes, also when the process is
// killed. The lock file is a regular file of its own, never a link.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/common/printable.h"
#include "cli/platform/file_lock.h"

namespace mirrowen_cli {

bool FileLock::OpenLockFile(const std::string& path, std::intptr_t* file, std::string* error) {
    // Read-only is enough for flock, so that a lock file that is not the
    // process's own can still be locked. Never through a symbolic link (a
    // dangling one would have the writer, root too, make the file it names
    // wherever that is), never waiting (the open of a FIFO waits for its
    // writer), and only a regular file. The kernel's fs.protected_symlinks
    // and fs.protected_fifos refuse some of these, in sticky folders that
    // anyone may write, where they are switched on: a second line of
    // defence only.
    const int fd = open(path.c_str(),
                        O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    const std::string failed = "cannot open the lock file " + Quoted(path) + ": ";
    if (fd < 0) {
        const int code = errno;
        struct stat info {};
        const bool link = code == ELOOP && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
        *error = failed + (link ? "it is a symbolic link" : std::strerror(code));
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = failed + "it is not a regular file";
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
