// SPDX-License-Identifier: MIT
// Which pixel kernels run on a processor, and the one that conversions use.
#ifndef MIRROWEN_CONVERT_KERNELS_KERNEL_CHOICE_H
#define MIRROWEN_CONVERT_KERNELS_KERNEL_CHOICE_H

#include "convert/kernels/pixel_kernels.h"
#include "platform/processor.h"

namespace mirrowen {

// Whether this build has `kernel` and a processor with `processor` runs it:
// the scalar and table kernels everywhere, SSE2 in x86 builds (their
// baseline), AVX2 in x86 builds on processors that have it.
bool PixelKernelRuns(PixelKernel kernel, const ProcessorFeatures& processor);

// `requested` if it runs, otherwise the next one down that does: AVX2 gives
// way to SSE2, SSE2 to the table.
PixelKernel RunningPixelKernel(PixelKernel requested, const ProcessorFeatures& processor);

// The kernel for conversions: the one that `name` (the value of
// MIRROWEN_KERNEL, null when it is unset) names, as RunningPixelKernel
// gives way; for no name or any other text, the fastest that runs (AVX2,
// SSE2, then the table), for images of every size.
PixelKernel ChoosePixelKernel(const char* name, const ProcessorFeatures& processor);

}  // namespace mirrowen

#endif
