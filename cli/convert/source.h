// SPDX-License-Identifier: MIT
// The input of one conversion, opened once and read once from its start:
// first as much as telling its format takes, then, where the command works
// in memory, the rest. A file, or standard input for "-".
#ifndef MIRROWEN_CLI_CONVERT_SOURCE_H
#define MIRROWEN_CLI_CONVERT_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/common/bytes.h"
#include "cli/common/console.h"
#include "cli/convert/endpoint.h"
#include "cli/platform/file_system.h"

namespace mirrowen_cli {

class Source {
public:
    Source(const FileEndpoint& endpoint, const Console& console)
        : endpoint_(endpoint), console_(console) {}

    // Opens the file (standard input is open already). False with `*error`
    // in the system's words.
    bool Open(std::string* error);
    // Reads on until `bytes()` holds `size` bytes or the source ends.
    bool ReadTo(std::size_t size, std::string* error);
    bool ReadAll(std::string* error) { return ReadTo(SIZE_MAX, error); }
    // What has been read so far, from the start.
    Bytes& bytes() { return bytes_; }
    // The size of a regular file; -1 for standard input, a pipe or a device.
    std::int64_t regularBytes() const { return endpoint_.standard() ? -1 : file_.regularBytes(); }
    void Close() { file_.Close(); }

private:
    const FileEndpoint& endpoint_;
    const Console& console_;
    InputFile file_;
    Bytes bytes_;
};

}  // namespace mirrowen_cli

#endif
