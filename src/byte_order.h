// SPDX-License-Identifier: MIT
// Little-endian numbers in byte buffers, as bitmap files and the registry
// store them, whatever the host's own byte order.
#ifndef MIRROWEN_BYTE_ORDER_H
#define MIRROWEN_BYTE_ORDER_H

#include <cstdint>

namespace mirrowen {

// The signed 32-bit little-endian number at `bytes`.
inline std::int32_t ReadInt32Le(const std::uint8_t* bytes) {
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) |
                                static_cast<std::uint32_t>(bytes[1]) << 8 |
                                static_cast<std::uint32_t>(bytes[2]) << 16 |
                                static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

}  // namespace mirrowen

#endif
