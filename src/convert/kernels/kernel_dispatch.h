// SPDX-License-Identifier: MIT
// The choice of pixel kernel, made afresh for every pass.
#ifndef MIRROWEN_CONVERT_KERNELS_KERNEL_DISPATCH_H
#define MIRROWEN_CONVERT_KERNELS_KERNEL_DISPATCH_H

#include <cstdint>

#include "convert/kernels/scalar_kernel.h"

namespace mirrowen {

// Every kernel gives exactly the bytes of the scalar one; they differ in speed.
enum class PixelKernel {
    kScalar,  // the defining double-precision expression, pixel by pixel
    kTable,   // one table lookup per byte; the portable fast kernel
    kSse2,    // x86 only
    kAvx2,    // x86 processors with AVX2 only
};

// Whether this build on this processor has `kernel`: the scalar and table
// kernels everywhere, SSE2 on x86, AVX2 on x86 processors that have it.
bool PixelKernelAvailable(PixelKernel kernel);

// The kernel that the environment variable MIRROWEN_KERNEL names ("scalar",
// "table", "sse2" or "avx2"), so that every kernel can be run on demand.
// Otherwise, or for any other value, the fastest for `pixelBytes` bytes of
// pixels: on x86 AVX2 for large images (ConvertPixels asks the processor
// whether it has it) and SSE2 for small ones, where asking would cost more
// than AVX2 saves (microseconds on a virtual machine); elsewhere the table.
PixelKernel PreferredPixelKernel(std::int64_t pixelBytes);

// Converts like ConvertPixelsScalar with `requested`, or the nearest kernel
// that can give the same bytes: a SIMD kernel the processor lacks gives way
// to the next one it has (AVX2, SSE2, the table), and the SIMD kernels give
// way to the table kernel when no multiplier reproduces a channel's table.
// Returns the kernel that ran.
PixelKernel ConvertPixels(PixelKernel requested, const ChannelFactors& factors,
                          std::int32_t width, std::int32_t height, std::int32_t stride,
                          const std::uint8_t* src, std::uint8_t* dst);

}  // namespace mirrowen

#endif
