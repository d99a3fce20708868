// SPDX-License-Identifier: MIT
#include "convert/kernels/channel_multipliers.h"

namespace mirrowen {
namespace {

// ceil(2^32 / d) for d = 1..255 (entry 0 unused): floor(x / d) is then
// (x * kReciprocal[d]) >> 32 for every x below 2^24, without a division.
struct Reciprocals {
    std::uint64_t of[256];
};

constexpr Reciprocals MakeReciprocals() {
    Reciprocals r = {};
    for (std::uint64_t d = 1; d < 256; ++d) {
        r.of[d] = ((std::uint64_t{1} << 32) + d - 1) / d;
    }
    return r;
}

constexpr Reciprocals kReciprocals = MakeReciprocals();

std::uint32_t Divide(std::uint32_t x, std::uint32_t d) {
    return static_cast<std::uint32_t>((x * kReciprocals.of[d]) >> 32);
}

// The multipliers m with (v * m) >> 16 == table[v] for every v >= 1 are
// those with lowest <= m <= highest: each byte value asks for at least
// ceil(table[v] * 2^16 / v) and at most ceil((table[v] + 1) * 2^16 / v) - 1.
struct MultiplierBounds {
    std::uint32_t lowest;
    std::uint32_t highest;
};

// The highest multiplier that byte v allows.
std::uint32_t HighestFor(const std::uint8_t table[256], std::uint32_t v) {
    return Divide(((table[v] + 1u) << 16) - 1, v);
}

MultiplierBounds BoundsOf(const std::uint8_t table[256]) {
    MultiplierBounds bounds = {0, 0xFFFFFFFF};
    for (std::uint32_t v = 1; v < 256; ++v) {
        const std::uint32_t low = Divide((std::uint32_t{table[v]} << 16) + v - 1, v);
        const std::uint32_t high = HighestFor(table, v);
        bounds.lowest = low > bounds.lowest ? low : bounds.lowest;
        bounds.highest = high < bounds.highest ? high : bounds.highest;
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
    MultiplierBounds bounds = BoundsOf(target);
    if (bounds.lowest > bounds.highest) {
        // No single factor: the values that allow less than the lowest
        // bound, whose results stay below the fraction p / q that sets it,
        // are corrected, and the multiplier is fitted to the table they
        // would have without the rounding, trunc(v * p / q).
        for (std::uint32_t v = 1; v < 256; ++v) {
            if (HighestFor(table, v) >= bounds.lowest) {
                continue;
            }
            if (n == kMaxCorrections || table[v] == 255) {
                return false;
            }
            m.corrected[n++] = static_cast<std::uint8_t>(v);
            target[v] = static_cast<std::uint8_t>(table[v] + 1);
        }
        bounds = BoundsOf(target);
        if (bounds.lowest > bounds.highest) {
            return false;
        }
    }
    if (bounds.lowest > 0xFFFF) {
        return false;
    }
    m.multiplier = static_cast<std::uint16_t>(bounds.lowest);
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
    static_assert(kMaxCorrections == 3, "one term per corrected value");
    const std::uint32_t corrected = (corrections > 0 && v == multiplier.corrected[0]) |
                                    (corrections > 1 && v == multiplier.corrected[1]) |
                                    (corrections > 2 && v == multiplier.corrected[2]);
    const std::uint32_t w = (v - corrected) & 0xFF;  // byte lanes wrap
    const std::uint32_t kept = multiplier.keep ? v : 0;
    return static_cast<int>(((w * multiplier.multiplier) >> 16) | kept);
}

bool FitChannelMultipliers(const ChannelTables& tables, ChannelMultipliers* multipliers) {
    multipliers->corrections = 0;
    multipliers->keep = false;
    for (int c = 0; c < 3; ++c) {
        int count = 0;
        if (!FitChannel(tables.channel[c], &multipliers->channel[c], &count)) {
            return false;
        }
        if (count > multipliers->corrections) {
            multipliers->corrections = count;
        }
        multipliers->keep = multipliers->keep || multipliers->channel[c].keep;
    }
    // The proof: every byte value of every channel, as the lanes compute it.
    bool exact = true;
    for (int c = 0; c < 3; ++c) {
        for (std::uint32_t v = 0; v < 256; ++v) {
            exact &= LaneResult(v, multipliers->channel[c], multipliers->corrections) ==
                     tables.channel[c][v];
        }
    }
    return exact;
}

}  // namespace mirrowen
