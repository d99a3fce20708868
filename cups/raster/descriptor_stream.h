// SPDX-License-Identifier: MIT
// The filter's standard input and output as byte streams whose every wait
// lets a cancel in (cancel_signal.h), and that remember why they stopped.
// No write waits for its reader inside the kernel: to a pipe, a terminal or
// a socket at most PIPE_BUF bytes go at a time once the descriptor is
// writable, so a reader that stops reading never holds the filter where
// SIGTERM cannot reach it.
#ifndef MIRROWEN_CUPS_RASTER_DESCRIPTOR_STREAM_H
#define MIRROWEN_CUPS_RASTER_DESCRIPTOR_STREAM_H

#include "byte_stream.h"

namespace mirrowen_filter {

// How the descriptor under a stream fared.
struct DescriptorState {
    int fd = -1;
    bool cancelled = false;  // SIGTERM arrived during a wait
    int error = 0;           // errno of a failed read, write or wait; 0 if none
};

class DescriptorSource : public ByteSource {
public:
    explicit DescriptorSource(int fd) { state_.fd = fd; }
    long Read(std::uint8_t* buffer, std::size_t size) override;
    const DescriptorState& state() const { return state_; }

private:
    DescriptorState state_;
};

class DescriptorSink : public ByteSink {
public:
    explicit DescriptorSink(int fd);
    bool Write(const std::uint8_t* bytes, std::size_t size) override;
    const DescriptorState& state() const { return state_; }

private:
    DescriptorState state_;
    std::size_t chunk_;  // the most bytes one write may take
};

}  // namespace mirrowen_filter

#endif
