// SPDX-License-Identifier: MIT
#include "descriptor_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "cancel_signal.h"

namespace mirrowen_filter {

namespace {

// Whether to go on after a wait; records a cancel or a failed wait.
bool WaitedFor(DescriptorState* state, bool forWriting) {
    switch (WaitForDescriptor(state->fd, forWriting)) {
        case WaitResult::kReady: return true;
        case WaitResult::kCancelled: state->cancelled = true; return false;
        case WaitResult::kFailed: state->error = errno; return false;
    }
    return false;
}

}  // namespace

long DescriptorSource::Read(std::uint8_t* buffer, std::size_t size) {
    if (state_.cancelled || state_.error != 0) {
        return -1;
    }
    for (;;) {
        if (!WaitedFor(&state_, false)) {
            return -1;
        }
        // Ready: the read returns what is there without waiting.
        const ssize_t got = read(state_.fd, buffer, size);
        if (got >= 0) {
            return static_cast<long>(got);
        }
        if (errno != EINTR && errno != EAGAIN) {
            state_.error = errno;
            return -1;
        }
    }
}

DescriptorSink::DescriptorSink(int fd) : chunk_(PIPE_BUF) {
    state_.fd = fd;
    // A regular file never leaves a write waiting for a reader.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        chunk_ = SIZE_MAX;
    }
}

bool DescriptorSink::Write(const std::uint8_t* bytes, std::size_t size) {
    if (state_.cancelled || state_.error != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        if (!WaitedFor(&state_, true)) {
            return false;
        }
        // Writable: a pipe has room for PIPE_BUF bytes, which it takes
        // whole and at once.
        const std::size_t count = size - done < chunk_ ? size - done : chunk_;
        const ssize_t put = write(state_.fd, bytes + done, count);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno != EINTR && errno != EAGAIN) {
            state_.error = errno;
            return false;
        }
    }
    return true;
}

}  // namespace mirrowen_filter
