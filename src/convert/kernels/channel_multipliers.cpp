#include "convert/kernels/channel_multipliers.h"

#include <cmath>

#include "convert/kernels/scalar_kernel.h"

namespace mirrowen {
namespace {

constexpr std::uint32_t kOne = 1u << 24;  // the multiplier of the factor 1

bool Reproduces(std::uint32_t m, const std::uint8_t table[256]) {
    const auto high = static_cast<std::uint16_t>(m >> 16);
    const auto low = static_cast<std::uint16_t>(m & 0xFFFF);
    for (std::uint32_t v = 0; v < 256; ++v) {
        if (MultiplyShift(v, high, low) != table[v]) {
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

}  // namespace

std::uint8_t MultiplyShift(std::uint32_t v, std::uint16_t high, std::uint16_t low) {
    const std::uint32_t product = (v * high) & 0xFFFF;     // low 16-bit multiply
    const std::uint32_t carry = (v * low) >> 16;           // high unsigned 16-bit multiply
    const std::uint32_t sum = (product + carry) & 0xFFFF;  // 16-bit add
    return static_cast<std::uint8_t>(sum >> 8);
}

bool FitChannelMultiplier(double factor, const std::uint8_t table[256], std::uint16_t* high,
                          std::uint16_t* low) {
    // The factor rounded up to 24 fractional bits fits nearly every factor
    // at the cost of one check; the bounds search settles the rest, such
    // as products that rounded up to a whole number in double precision.
    std::uint32_t m = 0;
    bool found = false;
    if (factor >= 0.0 && factor <= 1.0) {
        m = static_cast<std::uint32_t>(std::ceil(factor * kOne));
        found = Reproduces(m, table);
    }
    if (!found) {
        found = SmallestFittingMultiplier(table, &m) && Reproduces(m, table);
    }
    if (!found) {
        return false;
    }
    *high = static_cast<std::uint16_t>(m >> 16);
    *low = static_cast<std::uint16_t>(m & 0xFFFF);
    return true;
}

bool FitChannelMultipliers(const ChannelFactors& factors, const ChannelTables& tables,
                           ChannelMultipliers* multipliers) {
    const double byChannel[3] = {factors.blue, factors.green, factors.red};
    for (int c = 0; c < 3; ++c) {
        if (!FitChannelMultiplier(byChannel[c], tables.channel[c], &multipliers->high[c],
                                  &multipliers->low[c])) {
            return false;
        }
    }
    return true;
}

}  // namespace mirrowen
