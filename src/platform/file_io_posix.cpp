// SPDX-License-Identifier: MIT
// The file layer on POSIX systems: fopen with close-on-exec ("e"), errno as
// the error number, and file identity by device and inode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"

namespace mirrowen {

static_assert(MIRROWEN_SAME_FILE == EACCES, "the same file reads as access denied");

namespace {

std::int32_t LastError() { return errno > 0 ? errno : MIRROWEN_FAILED; }

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` names the file open as `source`, by its path.
bool NamesFile(const char* path, std::FILE* source) {
    struct stat opened = {};
    struct stat named = {};
    return fstat(fileno(source), &opened) == 0 && stat(path, &named) == 0 &&
           SameFile(opened, named);
}

}  // namespace

std::int32_t OpenForReading(const char* path, std::FILE** file) noexcept {
    errno = 0;
    *file = std::fopen(path, "rbe");
    return *file != nullptr ? MIRROWEN_OK : LastError();
}

std::int32_t OpenDestination(const char* path, std::FILE* source, std::FILE** file) noexcept {
    *file = nullptr;
    errno = 0;
    // Not truncated yet: it may turn out to be the source.
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        const std::int32_t error = LastError();
        // A source that cannot be opened for writing (a read-only file
        // system, say) is still reported as the same file.
        return NamesFile(path, source) ? MIRROWEN_SAME_FILE : error;
    }
    struct stat opened = {};
    struct stat read = {};
    std::int32_t status = MIRROWEN_OK;
    if (fstat(fd, &opened) != 0 || fstat(fileno(source), &read) != 0) {
        status = LastError();
    } else if (SameFile(opened, read)) {
        status = MIRROWEN_SAME_FILE;
    } else if (S_ISREG(opened.st_mode) && ftruncate(fd, 0) != 0) {
        // Only a regular file is emptied, as an open with O_TRUNC does.
        status = LastError();
    } else {
        *file = fdopen(fd, "wb");
        if (*file != nullptr) {
            return MIRROWEN_OK;
        }
        status = LastError();
    }
    close(fd);
    return status;
}

std::int64_t RegularFileSize(std::FILE* file) noexcept {
    struct stat info = {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

}  // namespace mirrowen
