// SPDX-License-Identifier: MIT
// What the processor running the call offers, asked afresh each time.
#ifndef MIRROWEN_CONVERT_KERNELS_CPU_FEATURES_H
#define MIRROWEN_CONVERT_KERNELS_CPU_FEATURES_H

namespace mirrowen {

// True when the processor has AVX2 and the operating system saves the
// 256-bit registers. Always false where the library has no x86 kernels.
bool HasAvx2();

}  // namespace mirrowen

#endif
