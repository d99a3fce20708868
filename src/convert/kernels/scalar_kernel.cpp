// SPDX-License-Identifier: MIT
#include "convert/kernels/scalar_kernel.h"

#include <cstddef>

namespace mirrowen {

// Multiplies each colour byte by its channel's factor in double precision and truncates the
// product to a byte, row by row.
void ConvertPixelsScalar(const ChannelFactors& factors, std::int32_t width, std::int32_t height,
                         std::int32_t stride, const std::uint8_t* src, std::uint8_t* dst) {
    for (std::int32_t y = 0; y < height; ++y) {
        // Widened before the multiplication: with a 64-bit ptrdiff_t, row 50000 at stride 60000
        // starts at 3000000000, which 32 bits cannot hold.
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * stride;
        const std::uint8_t* in = src + row;
        std::uint8_t* out = dst + row;
        for (std::int32_t x = 0; x < width; ++x) {
            // Read the whole pixel before writing it: src may equal dst.
            const double b = in[3 * x + 0];
            const double g = in[3 * x + 1];
            const double r = in[3 * x + 2];
            // With a factor of 0.5, byte 255 gives 127.5 and is stored as 127.
            out[3 * x + 2] = StoreChannel(factors.red * r);
            out[3 * x + 1] = StoreChannel(factors.green * g);
            out[3 * x + 0] = StoreChannel(factors.blue * b);
        }
    }
}

}  // namespace mirrowen
