// SPDX-License-Identifier: MIT
// What the processor offers beyond the instruction set the library is built
// for: the one query that the pixel kernels' choice and the CUPS filter's
// red and blue swap take their features from.
#ifndef MIRROWEN_PLATFORM_PROCESSOR_H
#define MIRROWEN_PLATFORM_PROCESSOR_H

namespace mirrowen {

struct ProcessorFeatures {
    bool avx2;   // AVX2, with the 256-bit registers saved by the operating system
    bool ssse3;  // SSSE3 (byte shuffles in the 128-bit registers)
    bool neon;   // ARM's NEON (Advanced SIMD), 128-bit registers
    // AVX-512 foundation and byte and word instructions (F, BW), with the
    // opmask and all 512-bit registers saved by the operating system
    bool avx512 = false;
};

// On x86 asks the processor (cpuid) and, for AVX2 and AVX-512, the
// operating system (XCR0). NEON is part of every 64-bit ARM processor; on 32-bit ARM Linux
// the kernel reports it (getauxval(AT_HWCAP)). Nothing beyond the baseline
// elsewhere. The answer costs up to microseconds on a virtual machine, so
// each user asks once, when it is loaded, and keeps the answer as a
// read-only value.
ProcessorFeatures QueryProcessorFeatures() noexcept;

}  // namespace mirrowen

#endif
