// SPDX-License-Identifier: MIT
// Where an encoder's bytes go, piece by piece, as it makes them: an output
// file or standard output.
#ifndef MIRROWEN_CLI_COMMON_BYTE_SINK_H
#define MIRROWEN_CLI_COMMON_BYTE_SINK_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirrowen_cli {

class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Appends `size` bytes. A failure sticks: this and every later call
    // return false and write nothing, and error() tells the first failure.
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;

    // The first failure in the system's words, one line; "" while none.
    virtual const std::string& error() const = 0;
};

}  // namespace mirrowen_cli

#endif
