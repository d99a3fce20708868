// SPDX-License-Identifier: MIT
// The pixel kernel of this process's conversions, chosen when the library
// was loaded: the one MIRROWEN_KERNEL names (the per-kernel runs of these
// tests set it), as it gives way on this processor, or else the fastest.
#include <gtest/gtest.h>

#include <cstdlib>

#include "convert/kernels/kernel_choice.h"
#include "convert/kernels/pixel_kernels.h"
#include "load_time.h"

namespace mirrowen {
namespace {

TEST(KernelInUseTest, IsTheOneTheEnvironmentNamedWhenTheLibraryWasLoaded) {
    const char* value = std::getenv("MIRROWEN_KERNEL");
    PixelKernel named = PixelKernel::kAvx2;  // the fastest when none is named
    PixelKernelNamed(value, &named);
    EXPECT_EQ(kLoadTime.pixelKernel, RunningPixelKernel(named, kLoadTime.processor))
        << "MIRROWEN_KERNEL=" << (value == nullptr ? "(unset)" : value);
}

}  // namespace
}  // namespace mirrowen
