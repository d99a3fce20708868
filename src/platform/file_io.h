// SPDX-License-Identifier: MIT
// The file layer of the bitmap converter: the runtime's stream open for
// reading, the destination's open with its identity check, and file sizes.
#ifndef MIRROWEN_PLATFORM_FILE_IO_H
#define MIRROWEN_PLATFORM_FILE_IO_H

#include <cstdint>
#include <cstdio>

#include "mirrowen.h"

namespace mirrowen {

// Opens `path` for reading in binary mode ("rb"). Returns MIRROWEN_OK with
// `*file` set, or the runtime's error number (ENOENT, EACCES, ...) with
// `*file` null; MIRROWEN_FAILED if the runtime gave none.
// Outside Windows the stream is closed on exec. Like any program's open,
// it waits for a writer when `path` is a FIFO.
std::int32_t OpenForReading(const char* path, std::FILE** file) noexcept;

// Opens `path` for writing in binary mode, creating it if it does not
// exist, unless it is the file open as `source` (whatever the spelling,
// through symbolic and hard links): then returns MIRROWEN_SAME_FILE (EACCES)
// with nothing changed. Otherwise empties it and returns MIRROWEN_OK with
// `*file` set, or the runtime's error number with `*file` null, as
// OpenForReading.
//
// On POSIX systems the identity is that of the opened file (device and
// inode), compared before anything in it changes, so that no change of the
// path between a look and the open can empty the source. On Windows the
// path's volume serial number and file index are compared first, and the
// open itself, unshared, refuses a file that is open for reading.
std::int32_t OpenDestination(const char* path, std::FILE* source, std::FILE** file) noexcept;

// The size in bytes of the regular file open as `file`, or -1 when it is
// not a regular file (a pipe, a device) or its size cannot be had.
std::int64_t RegularFileSize(std::FILE* file) noexcept;

}  // namespace mirrowen

#endif
