// SPDX-License-Identifier: MIT
#include "convert/kernels/channel_multipliers.h"

namespace mirrowen {
namespace {

// num / den, compared exactly by cross-multiplying.
struct Fraction {
    std::uint32_t num;
    std::uint32_t den;
};

bool Below(Fraction a, Fraction b) {
    return std::uint64_t{a.num} * b.den < std::uint64_t{b.num} * a.den;
}

// The factors f whose trunc(v * f) equals table[v] for every v >= 1 are
// those with lowest <= f < highest: each byte value bounds f by
// table[v] / v from below and (table[v] + 1) / v from above.
struct FactorBounds {
    Fraction lowest;
    Fraction highest;
};

FactorBounds BoundsOf(const std::uint8_t table[256]) {
    FactorBounds bounds = {{0, 1}, {256, 1}};
    for (std::uint32_t v = 1; v < 256; ++v) {
        const Fraction low = {table[v], v};
        const Fraction high = {table[v] + 1u, v};
        if (Below(bounds.lowest, low)) {
            bounds.lowest = low;
        }
        if (Below(high, bounds.highest)) {
            bounds.highest = high;
        }
    }
    return bounds;
}

bool KeepsEveryByte(const std::uint8_t table[256]) {
    for (int v = 0; v < 256; ++v) {
        if (table[v] != v) {
            return false;
        }
    }
    return true;
}

// A multiplier for `table`, its corrected values in corrected[0..count),
// and every further entry filled with a value that converts correctly
// whether or not it is corrected. False when there is none.
bool FitChannel(const std::uint8_t table[256], ChannelMultiplier* fitted, int* count) {
    ChannelMultiplier m = {0, false, {0, 0, 0}};
    int n = 0;
    if (KeepsEveryByte(table)) {
        m.keep = true;  // 0 is harmless: the kernels keep the byte whatever it converts to
        *fitted = m;
        *count = 0;
        return true;
    }
    if (table[0] != 0) {
        return false;
    }
    std::uint8_t target[256];
    for (int v = 0; v < 256; ++v) {
        target[v] = table[v];
    }
    FactorBounds bounds = BoundsOf(target);
    if (!Below(bounds.lowest, bounds.highest)) {
        // No single factor: the values whose results stay below the lowest
        // bound p / q are corrected, and the multiplier is fitted to the
        // table they would have without the rounding, trunc(v * p / q).
        for (std::uint32_t v = 1; v < 256; ++v) {
            if (Below(bounds.lowest, Fraction{table[v] + 1u, v})) {
                continue;
            }
            if (n == kMaxCorrections || table[v] == 255) {
                return false;
            }
            m.corrected[n++] = static_cast<std::uint8_t>(v);
            target[v] = static_cast<std::uint8_t>(table[v] + 1);
        }
        bounds = BoundsOf(target);
        if (!Below(bounds.lowest, bounds.highest)) {
            return false;
        }
    }
    // The smallest multiple of 1 / 65536 at or above the lowest bound.
    const std::uint64_t multiplier =
        ((std::uint64_t{bounds.lowest.num} << 16) + bounds.lowest.den - 1) / bounds.lowest.den;
    if (multiplier > 0xFFFF) {
        return false;
    }
    m.multiplier = static_cast<std::uint16_t>(multiplier);
    // Unused entries repeat a corrected value, or else name a value whose
    // result the value below it shares.
    std::uint32_t filler = n > 0 ? m.corrected[0] : 0;
    for (std::uint32_t v = 255; n == 0 && filler == 0 && v >= 1; --v) {
        if ((((v - 1) * m.multiplier) >> 16) == table[v]) {
            filler = v;
        }
    }
    if (filler == 0) {
        return false;
    }
    for (int j = n; j < kMaxCorrections; ++j) {
        m.corrected[j] = static_cast<std::uint8_t>(filler);
    }
    *fitted = m;
    *count = n;
    return true;
}

}  // namespace

int LaneResult(std::uint32_t v, const ChannelMultiplier& multiplier, int corrections) {
    bool corrected = false;
    for (int j = 0; j < corrections; ++j) {
        corrected = corrected || v == multiplier.corrected[j];
    }
    const std::uint32_t w = corrected ? (v - 1) & 0xFF : v;  // byte lanes wrap
    std::uint32_t result = (w * multiplier.multiplier) >> 16;
    if (multiplier.keep) {
        result |= v;
    }
    return static_cast<int>(result);
}

bool FitChannelMultipliers(const ChannelTables& tables, ChannelMultipliers* multipliers) {
    multipliers->corrections = 0;
    multipliers->keep = false;
    for (int c = 0; c < 3; ++c) {
        int count = 0;
        if (!FitChannel(tables.channel[c], &multipliers->channel[c], &count)) {
            return false;
        }
        multipliers->corrections = count > multipliers->corrections ? count : multipliers->corrections;
        multipliers->keep = multipliers->keep || multipliers->channel[c].keep;
    }
    // The proof: every byte value of every channel, as the lanes compute it.
    for (int c = 0; c < 3; ++c) {
        for (std::uint32_t v = 0; v < 256; ++v) {
            if (LaneResult(v, multipliers->channel[c], multipliers->corrections) !=
                tables.channel[c][v]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace mirrowen
