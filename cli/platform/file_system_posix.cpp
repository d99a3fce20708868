// SPDX-License-Identifier: MIT
// The command's files outside Windows: POSIX descriptors (outputs:
// output_file_posix.cpp).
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

#include "cli/common/printable.h"
#include "cli/platform/file_system.h"

namespace mirrowen_cli {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

bool InputFile::Open(const std::string& path, std::string* error, bool* missing) {
    Close();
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
    handle_ = fd;
    regularBytes_ = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : -1;
    return true;
}

std::int64_t InputFile::Read(std::uint8_t* data, std::size_t size, std::string* error) {
    for (;;) {
        const ssize_t got = read(static_cast<int>(handle_), data, size);
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR) {
            *error = ErrnoText(errno);
            return -1;
        }
    }
}

bool InputFile::Seek(std::uint64_t offset, std::string* error) {
    if (lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
        *error = ErrnoText(errno);
        return false;
    }
    return true;
}

void InputFile::Close() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
        handle_ = -1;
    }
    regularBytes_ = -1;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool StandardInputIs(const std::string& path) {
    struct stat input {};
    struct stat named {};
    return fstat(STDIN_FILENO, &input) == 0 && stat(path.c_str(), &named) == 0 &&
           input.st_dev == named.st_dev && input.st_ino == named.st_ino;
}

bool CreateFolders(const std::string& path, std::string* error) {
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    if (failure) {
        *error = "cannot create the folder " + Quoted(path) + ": " + failure.message();
        return false;
    }
    return true;
}

TemporaryFile::TemporaryFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && tmp[0] == '/' ? std::string(tmp) : "/tmp") +
                          "/mirrowen-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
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

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace mirrowen_cli
