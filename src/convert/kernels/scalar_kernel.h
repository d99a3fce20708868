// SPDX-License-Identifier: MIT
// The reference pixel kernel: the double-precision expression that defines
// every output byte. Other kernels must give exactly its bytes.
#ifndef MIRROWEN_CONVERT_KERNELS_SCALAR_KERNEL_H
#define MIRROWEN_CONVERT_KERNELS_SCALAR_KERNEL_H

#include <cstdint>

namespace mirrowen {

// gain x factor for each channel, multiplied before any pixel is touched.
struct ChannelFactors {
    double blue;
    double green;
    double red;
};

// store(v): truncation toward zero into a byte. Values outside 0..255
// saturate (NaN and negatives to 0), which factors in [0, 1] never need.
inline std::uint8_t StoreChannel(double v) {
    if (!(v >= 0.0)) {
        return 0;
    }
    if (v >= 255.0) {
        return 255;
    }
    return static_cast<std::uint8_t>(v);
}

// Converts `height` rows of `width` blue-green-red pixels, row y at
// y * stride bytes. `src` and `dst` may be the same memory; row padding is
// neither read nor written.
void ConvertPixelsScalar(const ChannelFactors& factors, std::int32_t width, std::int32_t height,
                         std::int32_t stride, const std::uint8_t* src, std::uint8_t* dst);

}  // namespace mirrowen

#endif
