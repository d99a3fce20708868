// SPDX-License-Identifier: MIT
#include "convert/kernels/kernel_choice.h"

namespace mirrowen {

bool PixelKernelRuns(PixelKernel kernel, const ProcessorFeatures& processor) {
    switch (kernel) {
        case PixelKernel::kScalar:
        case PixelKernel::kTable:
            return true;
        case PixelKernel::kSse2:
            return MIRROWEN_X86_KERNELS != 0;
        case PixelKernel::kAvx2:
            return MIRROWEN_X86_KERNELS != 0 && processor.avx2;
        case PixelKernel::kAvx512:
            return MIRROWEN_X86_KERNELS != 0 && processor.avx512;
        case PixelKernel::kNeon:
            return MIRROWEN_NEON_KERNEL != 0 && processor.neon;
    }
    return false;
}

PixelKernel RunningPixelKernel(PixelKernel requested, const ProcessorFeatures& processor) {
    PixelKernel kernel = requested;
    if (kernel == PixelKernel::kAvx512 && !PixelKernelRuns(kernel, processor)) {
        kernel = PixelKernel::kAvx2;
    }
    if (kernel == PixelKernel::kAvx2 && !PixelKernelRuns(kernel, processor)) {
        kernel = PixelKernel::kSse2;
    }
    if ((kernel == PixelKernel::kSse2 || kernel == PixelKernel::kNeon) &&
        !PixelKernelRuns(kernel, processor)) {
        kernel = PixelKernel::kTable;
    }
    return kernel;
}

PixelKernel FastestPixelKernel(const ProcessorFeatures& processor) {
    if (PixelKernelRuns(PixelKernel::kNeon, processor)) {
        return PixelKernel::kNeon;
    }
    // AVX-512 only when named: on the processors measured so far it is slower
    // than AVX2 at the print's factors (docs/internals.md).
    return RunningPixelKernel(PixelKernel::kAvx2, processor);
}

PixelKernelChoice ChoosePixelKernels(const char* name, const ProcessorFeatures& processor) {
    PixelKernel named = PixelKernel::kTable;
    if (PixelKernelNamed(name, &named)) {
        return OnlyKernel(RunningPixelKernel(named, processor));
    }
    return PixelKernelChoice{PixelKernel::kTable, FastestPixelKernel(processor)};
}

PixelKernel KernelForImage(const PixelKernelChoice& choice, std::int64_t pixelBytes) {
    return pixelBytes < kSimdMinBytes ? choice.small : choice.large;
}

PixelKernelChoice OnlyKernel(PixelKernel kernel) { return PixelKernelChoice{kernel, kernel}; }

}  // namespace mirrowen
