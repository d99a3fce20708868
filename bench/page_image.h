// SPDX-License-Identifier: MIT
// The benchmarks' page: A4 at 600 dpi, 24 bits per pixel.
#ifndef MIRROWEN_BENCH_PAGE_IMAGE_H
#define MIRROWEN_BENCH_PAGE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mirrowen.h"

namespace mirrowen_bench {

// The setting and factors of a typical automatic-mode print.
constexpr std::int32_t kPrintCct = 5000;
constexpr RgbTriple kPrintFactors = {0.9, 0.95, 1.0};

constexpr std::int32_t kPageWidth = 4960;
constexpr std::int32_t kPageHeight = 7016;
constexpr std::int32_t kPageStride = (3 * kPageWidth + 3) / 4 * 4;
constexpr std::size_t kPageBytes = static_cast<std::size_t>(kPageStride) * kPageHeight;

// Pseudo-random pixel bytes, every page of memory already touched.
std::vector<std::uint8_t> MakePagePixels();

}  // namespace mirrowen_bench

#endif
