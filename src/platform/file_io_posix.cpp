// SPDX-License-Identifier: MIT
// The file layer on POSIX systems: fopen with close-on-exec ("e"), errno as
// the error number, and file identity by device and inode.
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_io.h"

namespace mirrowen {

namespace {

std::int32_t OpenStream(const char* path, const char* mode, std::FILE** file) {
    errno = 0;
    *file = std::fopen(path, mode);
    if (*file != nullptr) {
        return 0;
    }
    return errno > 0 ? errno : -1;
}

}  // namespace

std::int32_t OpenForReading(const char* path, std::FILE** file) noexcept {
    return OpenStream(path, "rbe", file);
}

std::int32_t OpenForWriting(const char* path, std::FILE** file) noexcept {
    return OpenStream(path, "wb+e", file);
}

std::int64_t RegularFileSize(std::FILE* file) noexcept {
    struct stat info = {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

bool NamesOpenFile(const char* path, std::FILE* file) noexcept {
    struct stat opened = {};
    struct stat named = {};
    if (fstat(fileno(file), &opened) != 0 || stat(path, &named) != 0) {
        return false;
    }
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace mirrowen
