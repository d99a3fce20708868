// SPDX-License-Identifier: MIT
// The pixel kernels and their names: the one table that the kernel choice
// (MIRROWEN_KERNEL), the tests, the fuzz target and the build
// (cmake/PixelKernels.cmake) take the names from.
#ifndef MIRROWEN_CONVERT_KERNELS_PIXEL_KERNELS_H
#define MIRROWEN_CONVERT_KERNELS_PIXEL_KERNELS_H

namespace mirrowen {

// Every kernel gives exactly the bytes of the scalar one; they differ in speed.
enum class PixelKernel {
    kScalar,  // the defining double-precision expression, pixel by pixel
    kTable,   // one table lookup per byte; the portable fast kernel
    kSse2,    // x86 only
    kAvx2,    // x86 processors with AVX2 only
    kAvx512,  // x86 processors with AVX-512 F and BW only
    kNeon,    // ARM processors with NEON only (every 64-bit one)
};

struct PixelKernelEntry {
    PixelKernel kernel;
    const char* name;
};

// One entry per line, written {PixelKernel::kName, "name"}, for the build
// to read.
constexpr PixelKernelEntry kPixelKernelNames[] = {
    {PixelKernel::kScalar, "scalar"},
    {PixelKernel::kTable, "table"},
    {PixelKernel::kSse2, "sse2"},
    {PixelKernel::kAvx2, "avx2"},
    {PixelKernel::kAvx512, "avx512"},
    {PixelKernel::kNeon, "neon"},
};

// The kernel whose name is exactly `name`. False, storing nothing, for a
// null pointer or any other text.
bool PixelKernelNamed(const char* name, PixelKernel* kernel);

// The name of `kernel` in the table.
const char* PixelKernelName(PixelKernel kernel);

}  // namespace mirrowen

#endif
