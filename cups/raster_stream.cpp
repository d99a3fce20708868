// SPDX-License-Identifier: MIT
#include "raster_stream.h"

#include <unistd.h>

#include <cerrno>

#include "cancel_signal.h"

namespace mirrowen_filter {

namespace {

// Whether to go on after a wait; records a cancel or a failed wait.
bool WaitedFor(DescriptorState* state, bool forWriting) {
    switch (WaitForDescriptor(state->fd, forWriting)) {
        case WaitResult::kReady:
            return true;
        case WaitResult::kCancelled:
            state->cancelled = true;
            return false;
        case WaitResult::kFailed:
            state->error = errno;
            return false;
    }
    return false;
}

// libcups reads through this: some bytes, 0 at the end, -1 on failure.
ssize_t ReadDescriptor(void* context, unsigned char* buffer, size_t length) {
    auto* state = static_cast<DescriptorState*>(context);
    for (;;) {
        if (!WaitedFor(state, false)) {
            return -1;
        }
        const ssize_t got = read(state->fd, buffer, length);
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR && errno != EAGAIN) {
            state->error = errno;
            return -1;
        }
    }
}

// libcups writes through this: some bytes, or -1 on failure.
ssize_t WriteDescriptor(void* context, unsigned char* buffer, size_t length) {
    auto* state = static_cast<DescriptorState*>(context);
    for (;;) {
        if (!WaitedFor(state, true)) {
            return -1;
        }
        const ssize_t put = write(state->fd, buffer, length);
        if (put > 0) {
            return put;
        }
        if (put < 0 && errno != EINTR && errno != EAGAIN) {
            state->error = errno;
            return -1;
        }
    }
}

}  // namespace

cups_raster_t* OpenDescriptorRaster(DescriptorState* state, cups_mode_t mode) {
    return cupsRasterOpenIO(mode == CUPS_RASTER_READ ? ReadDescriptor : WriteDescriptor, state,
                            mode);
}

}  // namespace mirrowen_filter
