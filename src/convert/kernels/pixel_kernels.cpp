// SPDX-License-Identifier: MIT
#include "convert/kernels/pixel_kernels.h"

#include <cstring>

namespace mirrowen {

// Maps kernel names to kernels and back by scanning kPixelKernelNames.
bool PixelKernelNamed(const char* name, PixelKernel* kernel) {
    // Tested first because strcmp needs a real string, and an unset MIRROWEN_KERNEL arrives as
    // null.
    if (name == nullptr) {
        return false;
    }
    for (const PixelKernelEntry& entry : kPixelKernelNames) {
        // The match is case-sensitive: "AVX2" finds nothing.
        if (std::strcmp(name, entry.name) == 0) {
            *kernel = entry.kernel;
            return true;
        }
    }
    return false;
}

const char* PixelKernelName(PixelKernel kernel) {
    for (const PixelKernelEntry& entry : kPixelKernelNames) {
        if (entry.kernel == kernel) {
            return entry.name;
        }
    }
    return "?";
}

}  // namespace mirrowen
