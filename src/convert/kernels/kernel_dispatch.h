// SPDX-License-Identifier: MIT
// One pass, many kernels: the pixel kernel named, or the nearest that can run.
#ifndef MIRROWEN_CONVERT_KERNELS_KERNEL_DISPATCH_H
#define MIRROWEN_CONVERT_KERNELS_KERNEL_DISPATCH_H

#include <cstdint>

#include "convert/kernels/pixel_kernels.h"
#include "convert/kernels/scalar_kernel.h"

namespace mirrowen {

// Converts like ConvertPixelsScalar with `requested`, or the nearest kernel
// that gives the same bytes: one the processor lacks gives way to the next
// one down that it runs (RunningPixelKernel, with the features found at
// load time), and the SIMD kernels give way to the table kernel when no
// multipliers reproduce the channels' tables. Returns the kernel that ran.
PixelKernel ConvertPixels(PixelKernel requested, const ChannelFactors& factors,
                          std::int32_t width, std::int32_t height, std::int32_t stride,
                          const std::uint8_t* src, std::uint8_t* dst);

}  // namespace mirrowen

#endif
