// SPDX-License-Identifier: MIT
#include "settings/hive_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace mirrowen {

namespace {

// A variable's value if it is an absolute path; relative ones are ignored,
// as the XDG base directory rules ask.
std::string AbsolutePathFrom(const char* value) {
    // An unset, empty or relative variable gives "", so callers need only test empty().
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// The first of `places` where there is a file, opened.
HiveFile OpenFirstHiveFile(const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        // Copied first: once the file is open, nothing may throw before
        // the descriptor has its owner.
        std::string path = place;
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // errno is taken straight after the open, before another call can change it.
        const int error = fd < 0 ? errno : 0;
        // A file that exists but cannot be opened, say for lack of permission, ends the search
        // too: the result carries its path, -1 and the errno, and no later place quietly takes
        // over.
        if (fd >= 0 || !NoHiveFileThere(error)) {
            return HiveFile(std::move(path), fd, error);
        }
    }
    return HiveFile(std::string(), -1, ENOENT);
}

}  // namespace

std::string UserHiveFile() {
    std::string home = AbsolutePathFrom(std::getenv("XDG_CONFIG_HOME"));
    if (home.empty()) {
        home = AbsolutePathFrom(std::getenv("HOME"));
        if (home.empty()) {
            return {};
        }
        home += "/.config";
    }
    return home + "/mirrowen/user.reg";
}

std::vector<std::string> SystemHiveFiles() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string_view list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    std::vector<std::string> files;
    std::size_t start = 0;
    // A list without a further colon gives npos, which min turns into the list's size. For "/a:/b"
    // (size 5) the entries run from 0 to 2 and from 3 to 5, then start becomes 6 and the loop
    // ends. With <=, a trailing colon yields one empty entry, dropped below.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string_view dir = list.substr(start, end - start);
        start = end + 1;
        if (!dir.empty() && dir.front() == '/') {
            files.push_back(std::string(dir) + "/mirrowen/system.reg");
        }
    }
    return files;
}

bool NoHiveFileThere(int error) { return error == ENOENT || error == ENOTDIR; }

HiveFile::HiveFile(std::string path, int fd, int error) noexcept
    : path_(std::move(path)), fd_(fd), error_(error) {}

HiveFile::~HiveFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

HiveRead HiveFile::Read(std::vector<std::uint8_t>* bytes, int* error) const {
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) {
        *error = fd_ < 0 ? error_ : errno;
        return HiveRead::kFailed;
    }
    if (!S_ISREG(info.st_mode)) {
        return HiveRead::kNotRegularFile;
    }
    constexpr std::size_t kReadLimit = kMaxHiveFileBytes + 1;
    // A size of 0, or one at or past the limit, gets the largest buffer instead of being trusted.
    const std::size_t expected =
        info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) < kMaxHiveFileBytes
            ? static_cast<std::size_t>(info.st_size)
            : kMaxHiveFileBytes;
    // The spare byte lets the end of the file show without growing the buffer: a 300-byte file
    // gets 301 bytes, the first read can fill 300, and the next returns 0.
    bytes->resize(expected + 1);
    std::size_t have = 0;
    while (have < kReadLimit) {
        // A full buffer must grow before the read, because a read of zero bytes returns 0 and
        // would look like the end of the file. As `have` is below kReadLimit here, the capped
        // doubling still adds room.
        if (have == bytes->size()) {
            bytes->resize(std::min(kReadLimit, 2 * bytes->size()));
        }
        const ssize_t got = read(fd_, bytes->data() + have, bytes->size() - have);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *error = errno;
            bytes->resize(have);
            return HiveRead::kFailed;
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    bytes->resize(have);
    // Exactly 1048576 bytes pass; the one byte more that the loop may read gives kTooLarge.
    return have > kMaxHiveFileBytes ? HiveRead::kTooLarge : HiveRead::kRead;
}

HiveFile OpenUserHiveFile() {
    const std::string file = UserHiveFile();
    return OpenFirstHiveFile(file.empty() ? std::vector<std::string>() : std::vector{file});
}

HiveFile OpenSystemHiveFile() { return OpenFirstHiveFile(SystemHiveFiles()); }

std::string SystemHiveFile() {
    const std::vector<std::string> places = SystemHiveFiles();
    // Opened only to find the place; the descriptor closes on return. An unreadable file counts as
    // found, since its path is set.
    const HiveFile found = OpenFirstHiveFile(places);
    if (!found.path().empty()) {
        return found.path();
    }
    return places.empty() ? std::string() : places.front();
}

}  // namespace mirrowen
