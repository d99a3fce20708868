// SPDX-License-Identifier: MIT
// Splitting an image into runs of pixel bytes that a kernel converts in one go.
#ifndef MIRROWEN_CONVERT_KERNELS_PIXEL_RUNS_H
#define MIRROWEN_CONVERT_KERNELS_PIXEL_RUNS_H

#include <cstddef>
#include <cstdint>

namespace mirrowen {

// `count` runs of `bytes` pixel bytes, run i starting i * `step` bytes after
// the first pixel. Each run starts with a blue byte and ends at the last
// pixel byte of a row, so no padding byte is part of a run.
struct PixelRuns {
    std::ptrdiff_t count;
    std::ptrdiff_t bytes;
    std::ptrdiff_t step;
};

// One run per row; a single run for the whole image when the rows follow
// each other without padding (stride == 3 * width). No runs at all when
// either count is 0 or negative. Not inline: kernels built for other
// instruction sets call it without compiling a copy of their own.
PixelRuns SplitIntoRuns(std::int32_t width, std::int32_t height, std::int32_t stride);

}  // namespace mirrowen

#endif
