// SPDX-License-Identifier: MIT
// One pass, many kernels: the pixel kernel chosen, or the table kernel where
// the SIMD kernels cannot reproduce the channels' tables.
#ifndef MIRROWEN_CONVERT_KERNELS_KERNEL_DISPATCH_H
#define MIRROWEN_CONVERT_KERNELS_KERNEL_DISPATCH_H

#include <cstdint>

#include "convert/kernels/pixel_kernels.h"
#include "convert/kernels/scalar_kernel.h"

namespace mirrowen {

// Converts like ConvertPixelsScalar with `kernel`, which must run on this
// processor (PixelKernelRuns): the kernels of ChoosePixelKernels and
// RunningPixelKernel do, as a kernel the processor lacks gives way there.
// The SIMD kernels give way to the table kernel when no multipliers
// reproduce the channels' tables. Returns the kernel that ran.
PixelKernel ConvertPixels(PixelKernel kernel, const ChannelFactors& factors,
                          std::int32_t width, std::int32_t height, std::int32_t stride,
                          const std::uint8_t* src, std::uint8_t* dst);

}  // namespace mirrowen

#endif
