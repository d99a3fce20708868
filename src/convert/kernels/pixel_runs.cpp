// SPDX-License-Identifier: MIT
#include "convert/kernels/pixel_runs.h"

#include <limits>

namespace mirrowen {

PixelRuns SplitIntoRuns(std::int32_t width, std::int32_t height, std::int32_t stride) {
    if (width <= 0 || height <= 0) {
        return PixelRuns{0, 0, 0};
    }
    const std::int64_t rowBytes = 3 * static_cast<std::int64_t>(width);
    const std::int64_t imageBytes = rowBytes * height;
    // The whole image as one run, when it fits the address arithmetic
    // (it always does where the caller's memory holds the image).
    if (stride == rowBytes && imageBytes <= std::numeric_limits<std::ptrdiff_t>::max()) {
        return PixelRuns{1, static_cast<std::ptrdiff_t>(imageBytes), 0};
    }
    return PixelRuns{height, static_cast<std::ptrdiff_t>(rowBytes), stride};
}

}  // namespace mirrowen
