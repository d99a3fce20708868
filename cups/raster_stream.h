// SPDX-License-Identifier: MIT
// A raster stream over a file descriptor whose waits let a cancel in
// (cancel_signal.h), and that remembers why it stopped.
#ifndef MIRROWEN_CUPS_RASTER_STREAM_H
#define MIRROWEN_CUPS_RASTER_STREAM_H

#include <cups/raster.h>

namespace mirrowen_filter {

// How the descriptor under a stream fared.
struct DescriptorState {
    int fd = -1;
    bool cancelled = false;  // SIGTERM arrived during a wait
    int error = 0;           // errno of a failed read or write, 0 if none
};

// cupsRasterOpenIO over `state->fd` in `mode` (CUPS_RASTER_READ or one of
// the write modes). `state` must outlive the stream. Null when libcups
// refuses: for reading, when the input does not start like a raster
// stream.
cups_raster_t* OpenDescriptorRaster(DescriptorState* state, cups_mode_t mode);

}  // namespace mirrowen_filter

#endif
