// SPDX-License-Identifier: MIT
#include "page_image.h"

namespace mirrowen_bench {

// Fills the page from a linear congruential generator with a fixed seed, so every run gets the
// same bytes.
std::vector<std::uint8_t> MakePagePixels() {
    std::vector<std::uint8_t> pixels(kPageBytes);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : pixels) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soonest.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return pixels;
}

}  // namespace mirrowen_bench
