// SPDX-License-Identifier: MIT
#include "convert/kernels/channel_multipliers.h"

#include <cmath>

#include "convert/kernels/scalar_kernel.h"

namespace mirrowen {
namespace {

constexpr std::uint32_t kOne = 1u << 24;  // the multiplier of the factor 1

ChannelMultiplier Uncorrected(std::uint32_t m) {
    return ChannelMultiplier{static_cast<std::uint16_t>(m >> 16),
                             static_cast<std::uint16_t>(m & 0xFFFF),
                             {kNoCorrection, kNoCorrection, kNoCorrection}};
}

bool Reproduces(const ChannelMultiplier& multiplier, const std::uint8_t table[256]) {
    for (std::uint32_t v = 0; v < 256; ++v) {
        if (MultiplyShift(v, multiplier) != table[v]) {
            return false;
        }
    }
    return true;
}

// The smallest m with floor(v * m / 2^24) == table[v] for every v, if any:
// each byte value bounds m from below and above; intersect the bounds.
bool SmallestFittingMultiplier(const std::uint8_t table[256], std::uint32_t* m) {
    if (table[0] != 0) {
        return false;
    }
    std::uint64_t lowest = 0;
    std::uint64_t highest = kOne;
    for (std::uint64_t v = 1; v < 256; ++v) {
        const std::uint64_t t = table[v];
        const std::uint64_t below = (t * kOne + v - 1) / v;     // v m >= t 2^24
        const std::uint64_t above = ((t + 1) * kOne - 1) / v;   // v m < (t + 1) 2^24
        lowest = below > lowest ? below : lowest;
        highest = above < highest ? above : highest;
    }
    if (lowest > highest) {
        return false;
    }
    *m = static_cast<std::uint32_t>(lowest);
    return true;
}

// `candidate` with the byte values where the table is one below it as
// corrections, if there are few enough and the table is nowhere else off.
bool CorrectedMultiplier(std::uint32_t candidate, const std::uint8_t table[256],
                         ChannelMultiplier* multiplier, int* corrections) {
    ChannelMultiplier corrected = Uncorrected(candidate);
    int count = 0;
    for (std::uint32_t v = 0; v < 256; ++v) {
        const int difference = table[v] - MultiplyShift(v, corrected);
        if (difference == 0) {
            continue;
        }
        if (difference != -1 || count == kMaxCorrections) {
            return false;
        }
        corrected.corrected[count++] = static_cast<std::uint16_t>(v);
    }
    *multiplier = corrected;
    *corrections = count;
    return true;
}

}  // namespace

int MultiplyShift(std::uint32_t v, const ChannelMultiplier& multiplier) {
    const std::uint32_t product = (v * multiplier.high) & 0xFFFF;  // low 16-bit multiply
    const std::uint32_t carry = (v * multiplier.low) >> 16;        // high unsigned multiply
    int result = static_cast<int>(((product + carry) & 0xFFFF) >> 8);
    for (std::uint16_t c : multiplier.corrected) {
        result -= v == c ? 1 : 0;
    }
    return result;
}

bool FitChannelMultiplier(double factor, const std::uint8_t table[256],
                          ChannelMultiplier* multiplier, int* corrections) {
    // The factor rounded up to 24 fractional bits fits nearly every factor
    // at the cost of one check; the bounds search settles most of the rest.
    const bool inRange = factor >= 0.0 && factor <= 1.0;
    const std::uint32_t rounded = inRange ? static_cast<std::uint32_t>(std::ceil(factor * kOne)) : 0;
    ChannelMultiplier found = Uncorrected(rounded);
    int count = 0;
    bool fits = inRange && Reproduces(found, table);
    std::uint32_t smallest = 0;
    if (!fits && SmallestFittingMultiplier(table, &smallest)) {
        found = Uncorrected(smallest);
        fits = Reproduces(found, table);
    }
    if (!fits && inRange && CorrectedMultiplier(rounded, table, &found, &count)) {
        fits = Reproduces(found, table);
    }
    if (!fits) {
        return false;
    }
    *multiplier = found;
    *corrections = count;
    return true;
}

bool FitChannelMultipliers(const ChannelFactors& factors, const ChannelTables& tables,
                           ChannelMultipliers* multipliers) {
    const double byChannel[3] = {factors.blue, factors.green, factors.red};
    multipliers->corrections = 0;
    for (int c = 0; c < 3; ++c) {
        int corrections = 0;
        if (!FitChannelMultiplier(byChannel[c], tables.channel[c], &multipliers->channel[c],
                                  &corrections)) {
            return false;
        }
        if (corrections > multipliers->corrections) {
            multipliers->corrections = corrections;
        }
    }
    return true;
}

}  // namespace mirrowen
