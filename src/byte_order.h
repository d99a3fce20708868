// SPDX-License-Identifier: MIT
// Little-endian numbers in byte buffers, as bitmap files and the registry
// store them, whatever the host's own byte order.
#ifndef MIRROWEN_BYTE_ORDER_H
#define MIRROWEN_BYTE_ORDER_H

#include <cstdint>

namespace mirrowen {

// The unsigned 16-bit little-endian number at `bytes`.
inline std::uint16_t ReadUint16Le(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// The unsigned 32-bit little-endian number at `bytes`.
inline std::uint32_t ReadUint32Le(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The signed 32-bit little-endian number at `bytes`.
inline std::int32_t ReadInt32Le(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(ReadUint32Le(bytes));
}

}  // namespace mirrowen

#endif
