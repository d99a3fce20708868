// SPDX-License-Identifier: MIT
// The pixel kernel that converts the benchmarks' page, so that each ratio
// can name the kernel it measured.
#ifndef MIRROWEN_BENCH_PAGE_KERNEL_H
#define MIRROWEN_BENCH_PAGE_KERNEL_H

#include <cstdint>

#include "mirrowen.h"

namespace mirrowen_bench {

// The name of the kernel that BmpBufferConvert runs on the page at
// `setting` with `factors`: the one chosen at load time (MIRROWEN_KERNEL,
// or the fastest for the page's size), as the dispatcher gives way for
// those channel factors. "?" when the setting gives no gains.
const char* PageKernel(std::int32_t setting, RgbTriple factors);

}  // namespace mirrowen_bench

#endif
