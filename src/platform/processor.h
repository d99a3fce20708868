// SPDX-License-Identifier: MIT
// What the processor offers beyond the instruction set the library is built for.
#ifndef MIRROWEN_PLATFORM_PROCESSOR_H
#define MIRROWEN_PLATFORM_PROCESSOR_H

namespace mirrowen {

struct ProcessorFeatures {
    bool avx2;  // AVX2, with the 256-bit registers saved by the operating system
};

// Asks the processor (cpuid) and, for AVX2, the operating system (XCR0).
// Nothing beyond the baseline on processors other than x86. The answer
// costs up to microseconds on a virtual machine, so the library asks once,
// when it is loaded.
ProcessorFeatures QueryProcessorFeatures() noexcept;

}  // namespace mirrowen

#endif
