// SPDX-License-Identifier: MIT
// Integer multiply-shift per channel, proven equal to the channel's table.
#ifndef MIRROWEN_CONVERT_KERNELS_CHANNEL_MULTIPLIERS_H
#define MIRROWEN_CONVERT_KERNELS_CHANNEL_MULTIPLIERS_H

#include <cstdint>

#include "convert/kernels/channel_tables.h"

namespace mirrowen {

struct ChannelFactors;  // convert/kernels/scalar_kernel.h

// Byte values per channel whose result may be one below the multiply-shift.
constexpr int kMaxCorrections = 3;

// No byte value matches it: marks an unused correction.
constexpr std::uint16_t kNoCorrection = 0xFFFF;

// A channel's multiplier m = high * 65536 + low (at most 2^24) stands for the
// factor m / 2^24. A byte v converts to
//     (v * high + ((v * low) >> 16)) >> 8,
// which is floor(v * m / 2^24) and is exactly what 16-bit SIMD lanes
// compute with one low multiply, one high unsigned multiply, an add and a
// shift (the sum stays below 2^16), less 1 where v is one of `corrected`.
// The corrections cover factors just below a simple fraction, such as the
// double nearest 0.7: their products round up to a whole number in double
// precision for some byte values and stay below it for others, which no
// single multiplier reproduces.
struct ChannelMultiplier {
    std::uint16_t high;
    std::uint16_t low;
    std::uint16_t corrected[kMaxCorrections];  // kNoCorrection when unused
};

struct ChannelMultipliers {
    ChannelMultiplier channel[3];  // in pixel byte order: blue, green, red
    int corrections;               // the most corrections any channel uses
};

// The multiply-shift result for byte `v`, in the 16-bit lane arithmetic of
// the SIMD kernels.
int MultiplyShift(std::uint32_t v, const ChannelMultiplier& multiplier);

// Finds a multiplier that reproduces `table` (the results of `factor` for
// every byte value) for all 256 byte values and stores it, with the number
// of corrections it uses in `corrections`. Returns false, storing nothing,
// when none is found.
bool FitChannelMultiplier(double factor, const std::uint8_t table[256],
                          ChannelMultiplier* multiplier, int* corrections);

// Fits all three channels; false, with `multipliers` unspecified, when any
// channel has no multiplier.
bool FitChannelMultipliers(const ChannelFactors& factors, const ChannelTables& tables,
                           ChannelMultipliers* multipliers);

}  // namespace mirrowen

#endif
