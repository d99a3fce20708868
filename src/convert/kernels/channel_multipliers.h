// SPDX-License-Identifier: MIT
// A 16-bit integer multiplier per channel, proven equal to the channel's table.
#ifndef MIRROWEN_CONVERT_KERNELS_CHANNEL_MULTIPLIERS_H
#define MIRROWEN_CONVERT_KERNELS_CHANNEL_MULTIPLIERS_H

#include <cstdint>

#include "convert/kernels/channel_tables.h"

namespace mirrowen {

// Byte values per channel that the SIMD kernels convert as the value below.
constexpr int kMaxCorrections = 3;

// How the SIMD kernels convert one channel's bytes. A byte v becomes
//     (w * multiplier) >> 16,  w = v - 1 if v is one of the first
//                                  `corrections` values of `corrected`,
//                                  v otherwise,
// which 16-bit lanes compute with one high unsigned multiply; or, for a
// channel that keeps every byte (the factor 1, which no 16-bit multiplier
// reaches), v itself: then `keep` is set and `multiplier` is 0.
//
// A plain multiplier always exists when the table is trunc(v * f) for one
// real f below 1: the factors f' with the same table for every byte form
// an interval between two neighbouring fractions of denominators up to 255,
// at least 1 / (255 * 254) wide, which holds a multiple of 1 / 65536. The
// double products of a factor just below a simple fraction p / q (the double
// nearest 0.7, say) round up to a whole number for some multiples of q and
// stay below it for others; no single factor gives that table, and the
// multiples that stay below are the corrected values: each converts like the
// value below it, which has the same result.
struct ChannelMultiplier {
    std::uint16_t multiplier;
    bool keep;
    std::uint8_t corrected[kMaxCorrections];  // unused entries repeat a harmless value
};

struct ChannelMultipliers {
    ChannelMultiplier channel[3];  // in pixel byte order: blue, green, red
    int corrections;               // entries of `corrected` the kernels apply, in every channel
    bool keep;                     // some channel keeps its bytes
};

// The result for byte `v` in the arithmetic of the SIMD lanes, applying the
// first `corrections` corrected values.
int LaneResult(std::uint32_t v, const ChannelMultiplier& multiplier, int corrections);

// Finds multipliers that reproduce `tables` for all 256 byte values of
// every channel, checked with LaneResult. Returns false, with `multipliers`
// unspecified, when some channel has none (factors beyond 1, or more than
// kMaxCorrections corrected values).
bool FitChannelMultipliers(const ChannelTables& tables, ChannelMultipliers* multipliers);

}  // namespace mirrowen

#endif
