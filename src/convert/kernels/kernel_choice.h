// SPDX-License-Identifier: MIT
// Which pixel kernels run on a processor, and the ones that conversions use.
#ifndef MIRROWEN_CONVERT_KERNELS_KERNEL_CHOICE_H
#define MIRROWEN_CONVERT_KERNELS_KERNEL_CHOICE_H

#include <cstdint>

#include "convert/kernels/pixel_kernels.h"
#include "platform/processor.h"

namespace mirrowen {

// Whether this build has `kernel` and a processor with `processor` runs it:
// the scalar and table kernels everywhere, SSE2 in x86 builds (their
// baseline), AVX2 and AVX-512 in x86 builds on processors that have them
// (ProcessorFeatures::avx2, avx512), NEON in ARM
// builds on processors that have it (every 64-bit one).
bool PixelKernelRuns(PixelKernel kernel, const ProcessorFeatures& processor);

// `requested` if it runs, otherwise the next one down that does: AVX-512
// gives way to AVX2, AVX2 to SSE2, SSE2 and NEON to the table.
PixelKernel RunningPixelKernel(PixelKernel requested, const ProcessorFeatures& processor);

// The fastest kernel that runs: AVX2, SSE2 or NEON, or else the table.
// AVX-512 runs only when MIRROWEN_KERNEL names it, as it has not yet
// beaten AVX2 on the processors measured.
PixelKernel FastestPixelKernel(const ProcessorFeatures& processor);

// Below this many pixel bytes the table kernel is the fastest: the SIMD
// kernels first fit and check their multipliers (1.5 to 5 us, while the
// table kernel converts about a byte per 0.3 ns), and AVX2 overtakes SSE2
// at about the same size.
constexpr std::int64_t kSimdMinBytes = 8 * 1024;

// The kernel for images below kSimdMinBytes and the one for larger images.
struct PixelKernelChoice {
    PixelKernel small;
    PixelKernel large;
};

// The kernels for conversions: the one that `name` (the value of
// MIRROWEN_KERNEL, null when it is unset) names, as RunningPixelKernel
// gives way, for every size; for no name or any other text, the table for
// small images and FastestPixelKernel for larger ones.
PixelKernelChoice ChoosePixelKernels(const char* name, const ProcessorFeatures& processor);

// The kernel of `choice` for an image of `pixelBytes` bytes of pixels.
PixelKernel KernelForImage(const PixelKernelChoice& choice, std::int64_t pixelBytes);

// A choice of `kernel` for every size.
PixelKernelChoice OnlyKernel(PixelKernel kernel);

}  // namespace mirrowen

#endif
