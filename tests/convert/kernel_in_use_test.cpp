// SPDX-License-Identifier: MIT
// The pixel kernels of this process's conversions, chosen when the library
// was loaded: the one MIRROWEN_KERNEL names (the per-kernel runs of these
// tests set it), as it gives way on this processor, or else the fastest for
// each size.
#include <gtest/gtest.h>

#include <cstdlib>

#include "convert/kernels/kernel_choice.h"
#include "convert/kernels/pixel_kernels.h"
#include "load_time.h"

namespace mirrowen {
namespace {

TEST(KernelInUseTest, IsTheOneTheEnvironmentNamedWhenTheLibraryWasLoaded) {
    const char* value = std::getenv("MIRROWEN_KERNEL");
    SCOPED_TRACE(testing::Message()
                 << "MIRROWEN_KERNEL=" << (value == nullptr ? "(unset)" : value));
    PixelKernel named = PixelKernel::kScalar;
    if (PixelKernelNamed(value, &named)) {
        EXPECT_EQ(kLoadTime.pixelKernels.small, RunningPixelKernel(named, kLoadTime.processor));
        EXPECT_EQ(kLoadTime.pixelKernels.large, RunningPixelKernel(named, kLoadTime.processor));
    } else {
        EXPECT_EQ(kLoadTime.pixelKernels.small, PixelKernel::kTable);
        EXPECT_EQ(kLoadTime.pixelKernels.large, FastestPixelKernel(kLoadTime.processor));
    }
}

}  // namespace
}  // namespace mirrowen
