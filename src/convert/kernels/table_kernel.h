// SPDX-License-Identifier: MIT
// The table kernel: one lookup per byte. Portable, and exact by construction.
#ifndef MIRROWEN_CONVERT_KERNELS_TABLE_KERNEL_H
#define MIRROWEN_CONVERT_KERNELS_TABLE_KERNEL_H

#include <cstdint>

#include "convert/kernels/channel_tables.h"

namespace mirrowen {

// Converts like ConvertPixelsScalar, looking every byte up in `tables`.
void ConvertPixelsTable(const ChannelTables& tables, std::int32_t width, std::int32_t height,
                        std::int32_t stride, const std::uint8_t* src, std::uint8_t* dst);

}  // namespace mirrowen

#endif
