// SPDX-License-Identifier: MIT
// Where the .reg files that stand in for the two hives are, outside
// Windows, following the XDG base directory rules:
//
//   per user      $XDG_CONFIG_HOME/mirrowen/user.reg ($HOME/.config when
//                 XDG_CONFIG_HOME is unset, empty or relative)
//   machine-wide  mirrowen/system.reg in the first directory of
//                 $XDG_CONFIG_DIRS (/etc/xdg when unset or empty) that holds
//                 one; relative and empty entries are passed over
#ifndef MIRROWEN_SETTINGS_HIVE_FILES_H
#define MIRROWEN_SETTINGS_HIVE_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mirrowen {

// A hive file larger than this is not a settings file: readers refuse it as
// not following the format, so that no file can make a read slow or costly.
constexpr std::size_t kMaxHiveFileBytes = 1 << 20;

// The per-user file, or "" when neither XDG_CONFIG_HOME nor HOME is an
// absolute path.
std::string UserHiveFile();

// The places of the machine-wide file, in the order they are searched.
std::vector<std::string> SystemHiveFiles();

// Whether an errno from opening a hive file means that there is no file at
// that place (so that the search goes on), rather than one that cannot be
// read.
bool NoHiveFileThere(int error);

// How reading a hive file ended.
enum class HiveRead {
    kRead,            // the whole file, no larger than kMaxHiveFileBytes
    kNotRegularFile,  // a folder, a FIFO, a device: not read
    kTooLarge,        // larger than kMaxHiveFileBytes
    kFailed,          // no file open there, or reading it failed (see the errno)
};

// A hive file as the readers find it: the place where a file is, and that
// file opened there read-only, without blocking (a FIFO must not hang the
// call) and closed on exec. The descriptor is closed with this object.
class HiveFile {
public:
    HiveFile(std::string path, int fd, int error) noexcept;
    ~HiveFile();
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    // The place of the file; "" when no place holds one.
    const std::string& path() const { return path_; }
    // The open file, or -1.
    int fd() const { return fd_; }
    // 0 when the file is open, else the errno of the failed open (one that
    // NoHiveFileThere accepts when no place holds a file).
    int error() const { return error_; }

    // Reads the whole open file into `bytes`: up to one byte past the limit,
    // so that a larger file is seen, into a buffer of the file's size that
    // grows only if the file grows while it is read. With kFailed, `*error`
    // is the errno. May throw std::bad_alloc.
    HiveRead Read(std::vector<std::uint8_t>* bytes, int* error) const;

private:
    std::string path_;
    int fd_;
    int error_;
};

// The per-user file, opened.
HiveFile OpenUserHiveFile();

// The machine-wide file, opened: the first of SystemHiveFiles where there
// is a file, which is every place where the open does not fail as
// NoHiveFileThere tells, readable or not.
HiveFile OpenSystemHiveFile();

// The machine-wide file's place, where a writer puts its values: the one
// that OpenSystemHiveFile opens, or the first place when there is no file,
// or "" when there is no place at all.
std::string SystemHiveFile();

}  // namespace mirrowen

#endif
