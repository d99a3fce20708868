// SPDX-License-Identifier: MIT
// The file layer of the bitmap converter: the runtime's stream open in the
// converter's two modes, and whether a path names a file already open.
#ifndef MIRROWEN_PLATFORM_FILE_IO_H
#define MIRROWEN_PLATFORM_FILE_IO_H

#include <cstdint>
#include <cstdio>

namespace mirrowen {

// Opens `path` for reading in binary mode ("rb"). Returns 0 with `*file`
// set, or the runtime's error number (2 no such file or directory, 13
// access denied, ...) with `*file` null; -1 if the runtime gave none.
// Outside Windows the stream is closed on exec.
std::int32_t OpenForReading(const char* path, std::FILE** file) noexcept;

// Creates `path`, or empties it if it exists, and opens it for update in
// binary mode ("wb+"). Results as OpenForReading.
std::int32_t OpenForWriting(const char* path, std::FILE** file) noexcept;

// The size in bytes of the regular file open as `file`, or -1 when it is
// not a regular file (a pipe, a device) or its size cannot be had.
std::int64_t RegularFileSize(std::FILE* file) noexcept;

// Whether `path` names the file open as `file`, whatever the spelling and
// through symbolic and hard links: the same device and inode, or on Windows
// the same volume serial number and file index. False when `path` names no
// existing file or either cannot be identified.
bool NamesOpenFile(const char* path, std::FILE* file) noexcept;

}  // namespace mirrowen

#endif
