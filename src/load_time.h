// SPDX-License-Identifier: MIT
// The values the shared library computes once, when it is loaded.
#ifndef MIRROWEN_LOAD_TIME_H
#define MIRROWEN_LOAD_TIME_H

#include "convert/kernels/kernel_choice.h"
#include "platform/processor.h"

namespace mirrowen {

struct LoadTimeValues {
    ProcessorFeatures processor;
    // The kernels of every conversion: the one MIRROWEN_KERNEL names (as it
    // gives way on this processor), or the fastest for each image size.
    PixelKernelChoice pixelKernels;
};

// Set by the runtime's start-up code when the module is loaded, before any
// of its functions can be called, and only read afterwards: no state
// between calls, and nothing for threads to race on. The environment is
// read here only; a host changing it later changes no conversion.
extern const LoadTimeValues kLoadTime;

}  // namespace mirrowen

#endif
