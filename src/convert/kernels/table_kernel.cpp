// SPDX-License-Identifier: MIT
#include "convert/kernels/table_kernel.h"

#include <cstddef>

#include "convert/kernels/pixel_runs.h"

namespace mirrowen {

// Replaces each channel byte by its entry in that channel's table, run by run. Runs start
// `runs.step` bytes apart and only their first `runs.bytes` bytes are written, so a gap between
// them keeps what dst held.
void ConvertPixelsTable(const ChannelTables& tables, std::int32_t width, std::int32_t height,
                        std::int32_t stride, const std::uint8_t* src, std::uint8_t* dst) {
    const std::uint8_t* blue = tables.channel[0];
    const std::uint8_t* green = tables.channel[1];
    const std::uint8_t* red = tables.channel[2];
    // The inner loop takes three bytes a step, so `runs.bytes` must be a multiple of 3: with 7,
    // the last step would reach byte 8.
    const PixelRuns runs = SplitIntoRuns(width, height, stride);
    for (std::ptrdiff_t i = 0; i < runs.count; ++i) {
        const std::uint8_t* in = src + i * runs.step;
        std::uint8_t* out = dst + i * runs.step;
        // Each pixel is read whole before it is written: src may equal dst.
        for (std::ptrdiff_t x = 0; x < runs.bytes; x += 3) {
            const std::uint8_t b = in[x];
            const std::uint8_t g = in[x + 1];
            const std::uint8_t r = in[x + 2];
            out[x] = blue[b];
            out[x + 1] = green[g];
            out[x + 2] = red[r];
        }
    }
}

}  // namespace mirrowen
