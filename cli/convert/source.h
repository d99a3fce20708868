// SPDX-License-Identifier: MIT
// The input of one conversion, opened once: a file, or standard input for
// "-". Its first bytes are read ahead to tell its format and are then read
// again from the start, so that nothing is read twice from a pipe. A
// regular file can be sought in; a pipe, a FIFO, a device and standard
// input are read front to back.
#ifndef MIRROWEN_CLI_CONVERT_SOURCE_H
#define MIRROWEN_CLI_CONVERT_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/common/bytes.h"
#include "cli/common/console.h"
#include "cli/convert/endpoint.h"
#include "cli/formats/core/byte_source.h"
#include "cli/platform/file_system.h"

namespace mirrowen_cli {

class Source : public ByteSource {
public:
    Source(const FileEndpoint& endpoint, const Console& console)
        : endpoint_(endpoint), console_(console) {}

    // Opens the file (standard input is open already). False with
    // `*reason`, which names the input: "'x.png' does not exist".
    bool Open(std::string* reason);
    // The first `size` bytes (fewer when the input is shorter), read ahead;
    // the position stays at the start.
    bool Peek(std::size_t size, std::string* reason);
    const Bytes& head() const { return head_; }

    std::int64_t Read(std::uint8_t* data, std::size_t size) override;
    bool seekable() const override { return size() >= 0; }
    bool Seek(std::uint64_t offset) override;
    std::uint64_t position() const override { return position_; }
    std::int64_t size() const override {
        return endpoint_.standard() ? -1 : file_.regularBytes();
    }
    const std::string& error() const override { return error_; }

private:
    // Reads from the file or standard input itself, past the head.
    std::int64_t ReadOn(std::uint8_t* data, std::size_t size);

    const FileEndpoint& endpoint_;
    const Console& console_;
    InputFile file_;
    Bytes head_;
    std::uint64_t position_ = 0;
    std::uint64_t filePosition_ = 0;  // where the file itself is
    std::string error_;
};

}  // namespace mirrowen_cli

#endif
