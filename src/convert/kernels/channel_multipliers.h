// Integer multiply-shift per channel, proven equal to the channel's table.
#ifndef MIRROWEN_CONVERT_KERNELS_CHANNEL_MULTIPLIERS_H
#define MIRROWEN_CONVERT_KERNELS_CHANNEL_MULTIPLIERS_H

#include <cstdint>

#include "convert/kernels/channel_tables.h"

namespace mirrowen {

struct ChannelFactors;  // convert/kernels/scalar_kernel.h

// A channel's multiplier m = high * 65536 + low (at most 2^24) stands for the
// factor m / 2^24. A byte v converts to
//     (v * high + ((v * low) >> 16)) >> 8,
// which is floor(v * m / 2^24) and is exactly what 16-bit SIMD lanes
// compute with one low multiply, one high unsigned multiply, an add and a
// shift (the sum stays below 2^16).
struct ChannelMultipliers {
    // By channel in pixel byte order: blue, green, red.
    std::uint16_t high[3];
    std::uint16_t low[3];
};

// The multiply-shift result for byte `v`, in the 16-bit lane arithmetic of
// the SIMD kernels.
std::uint8_t MultiplyShift(std::uint32_t v, std::uint16_t high, std::uint16_t low);

// Finds a multiplier that reproduces `table` (the results of `factor` for
// every byte value) for all 256 byte values and stores it. Returns false,
// storing nothing, when none exists.
bool FitChannelMultiplier(double factor, const std::uint8_t table[256], std::uint16_t* high,
                          std::uint16_t* low);

// Fits all three channels; false, with `multipliers` unspecified, when any
// channel has no multiplier.
bool FitChannelMultipliers(const ChannelFactors& factors, const ChannelTables& tables,
                           ChannelMultipliers* multipliers);

}  // namespace mirrowen

#endif
