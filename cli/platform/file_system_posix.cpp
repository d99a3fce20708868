// SPDX-License-Identifier: MIT
// The command's files outside Windows: POSIX descriptors, mkstemp(3) for
// temporary files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/platform/file_system.h"

namespace mirrowen_cli {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

bool ReadWholeFile(const std::string& path, Bytes* bytes, std::string* error, bool* missing,
                   std::size_t limit) {
    if (missing != nullptr) {
        *missing = false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing != nullptr) {
            *missing = errno == ENOENT || errno == ENOTDIR;
        }
        *error = ErrnoText(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        *error = ErrnoText(EISDIR);
        return false;
    }
    bytes->clear();
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes->reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    }
    std::uint8_t chunk[65536];
    while (bytes->size() < limit) {
        const ssize_t got = read(fd, chunk, std::min(sizeof chunk, limit - bytes->size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *error = ErrnoText(errno);
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    close(fd);
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool CreateFolders(const std::string& path, std::string* error) {
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    if (failure) {
        *error = "cannot create the folder " + path + ": " + failure.message();
        return false;
    }
    return true;
}

TemporaryFile::TemporaryFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && tmp[0] == '/' ? std::string(tmp) : "/tmp") +
                          "/mirrowen-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error_ = "cannot create a temporary file: " + ErrnoText(errno);
        return;
    }
    close(fd);
    path_ = pattern;
}

TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) {
        unlink(path_.c_str());
    }
}

std::optional<std::string> LibraryPath(const std::string& path) { return path; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace mirrowen_cli
