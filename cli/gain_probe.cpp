// SPDX-License-Identifier: MIT
// The library exports no gain function, so the gains are read back from the
// converter itself. For one white pixel (all bytes 255) and a channel factor
// f in (0, 1] the converter stores trunc((gain x f) x 255). That byte is at
// least 1 exactly when f reaches 1 / (255 x gain), and it never decreases as
// f grows. Positive doubles order like their bit patterns, so a bisection
// over the bits finds the smallest such f in about 62 conversions, all three
// channels in the same calls; the gain is then 1 / (255 x f) to a few ulp,
// and exactly 1 for a gain of 1. Every factor stays above 0, since a red
// factor of 0 would mean "no factors".
#include "gain_probe.h"

#include <array>
#include <cstring>

namespace mirrowen_cli {

namespace {

double FromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint64_t ToBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Converts one white pixel with the given factors; false when refused.
bool ConvertWhite(std::int32_t cct, const std::array<std::uint64_t, 3>& factorBits,
                  std::array<std::uint8_t, 3>* rgb) {
    std::uint8_t pixel[4] = {255, 255, 255, 0};  // blue, green, red and the row padding
    BmpBuffer image = {1, 1, 24, pixel};
    RgbTriple factors = {FromBits(factorBits[0]), FromBits(factorBits[1]),
                         FromBits(factorBits[2])};
    if (BmpBufferConvert(&image, &factors, cct) != 0) {
        return false;
    }
    *rgb = {pixel[2], pixel[1], pixel[0]};
    return true;
}

}  // namespace

bool MeasureGains(std::int32_t cct, RgbTriple* gains) {
    // Per channel: the factor at `low` stores 0 (0 itself is never tried),
    // the factor at `high` stores at least 1.
    std::array<std::uint64_t, 3> low = {0, 0, 0};
    std::array<std::uint64_t, 3> high;
    high.fill(ToBits(1.0));
    std::array<std::uint8_t, 3> rgb;
    if (!ConvertWhite(cct, high, &rgb) || rgb[0] == 0 || rgb[1] == 0 || rgb[2] == 0) {
        return false;
    }
    for (;;) {
        std::array<std::uint64_t, 3> middle;
        bool open = false;
        for (int c = 0; c < 3; ++c) {
            // A settled channel repeats its known factor, never 0.
            const bool settled = high[c] - low[c] == 1;
            middle[c] = settled ? high[c] : low[c] + (high[c] - low[c]) / 2;
            open = open || !settled;
        }
        if (!open) {
            break;
        }
        if (!ConvertWhite(cct, middle, &rgb)) {
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            (rgb[c] >= 1 ? high[c] : low[c]) = middle[c];
        }
    }
    *gains = {1.0 / (255.0 * FromBits(high[0])), 1.0 / (255.0 * FromBits(high[1])),
              1.0 / (255.0 * FromBits(high[2]))};
    return true;
}

}  // namespace mirrowen_cli
