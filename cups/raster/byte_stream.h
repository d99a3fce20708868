// SPDX-License-Identifier: MIT
// Where the bytes of a raster stream come from and where they go: the
// filter's descriptors (descriptor_stream.h), or memory in the tests and
// the benchmark.
#ifndef MIRROWEN_CUPS_RASTER_BYTE_STREAM_H
#define MIRROWEN_CUPS_RASTER_BYTE_STREAM_H

#include <cstddef>
#include <cstdint>

namespace mirrowen_filter {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`: how many were read, 0 at the end of
    // the stream, -1 when reading failed.
    virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // All `size` bytes, or false when writing failed.
    virtual bool Write(const std::uint8_t* bytes, std::size_t size) = 0;
};

}  // namespace mirrowen_filter

#endif
