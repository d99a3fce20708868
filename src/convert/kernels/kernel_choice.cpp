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
    }
    return false;
}

PixelKernel RunningPixelKernel(PixelKernel requested, const ProcessorFeatures& processor) {
    PixelKernel kernel = requested;
    if (kernel == PixelKernel::kAvx2 && !PixelKernelRuns(kernel, processor)) {
        kernel = PixelKernel::kSse2;
    }
    if (kernel == PixelKernel::kSse2 && !PixelKernelRuns(kernel, processor)) {
        kernel = PixelKernel::kTable;
    }
    return kernel;
}

PixelKernelChoice ChoosePixelKernels(const char* name, const ProcessorFeatures& processor) {
    PixelKernel named = PixelKernel::kTable;
    if (PixelKernelNamed(name, &named)) {
        return OnlyKernel(RunningPixelKernel(named, processor));
    }
    const PixelKernel fastest = RunningPixelKernel(PixelKernel::kAvx2, processor);
    return PixelKernelChoice{PixelKernel::kTable, fastest};
}

PixelKernel KernelForImage(const PixelKernelChoice& choice, std::int64_t pixelBytes) {
    return pixelBytes < kSimdMinBytes ? choice.small : choice.large;
}

PixelKernelChoice OnlyKernel(PixelKernel kernel) { return PixelKernelChoice{kernel, kernel}; }

}  // namespace mirrowen
