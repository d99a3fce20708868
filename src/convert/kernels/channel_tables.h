// SPDX-License-Identifier: MIT
// Per-channel lookup tables: the scalar kernel's result for every byte value.
#ifndef MIRROWEN_CONVERT_KERNELS_CHANNEL_TABLES_H
#define MIRROWEN_CONVERT_KERNELS_CHANNEL_TABLES_H

#include <cstdint>

namespace mirrowen {

struct ChannelFactors;  // convert/kernels/scalar_kernel.h

// For a channel the converted byte depends only on the source byte, so 256
// entries per channel hold every result the pass can give. Plain arrays (no
// inline accessors) so that kernels compiled for other instruction sets can
// share the type without sharing code.
struct ChannelTables {
    // Indexed by channel in pixel byte order (blue, green, red), then by the
    // source byte.
    std::uint8_t channel[3][256];
};

// Fills every entry with StoreChannel(factor * value), the scalar kernel's
// expression, so the tables are exactly as good as the reference.
void BuildChannelTables(const ChannelFactors& factors, ChannelTables* tables);

}  // namespace mirrowen

#endif
