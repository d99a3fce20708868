// SPDX-License-Identifier: MIT
// The SIMD kernel for ARM's NEON (Advanced SIMD): part of every 64-bit ARM
// processor; on 32-bit ARM this file alone is compiled for NEON, and its code
// runs only on processors that report it (see simd_kernel_body.h).
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "convert/kernels/channel_multipliers.h"
#include "convert/kernels/channel_tables.h"
#include "convert/kernels/pixel_runs.h"
#include "convert/kernels/simd/simd_kernels.h"

// The body loads 16-bit lanes from their bytes in memory order.
#if defined(__ARM_BIG_ENDIAN)
#error "the NEON kernel is written for little-endian ARM"
#endif

namespace mirrowen {
namespace {

struct Lanes {
    // Bytes; the 16-bit operations reinterpret them.
    using Vector = uint8x16_t;
    static constexpr int kBytes = 16;
    static constexpr int HalfLaneByte(int half, int lane) { return 8 * half + lane; }

    static Vector Load(const std::uint8_t* p) { return vld1q_u8(p); }
    static void Store(std::uint8_t* p, Vector v) { vst1q_u8(p, v); }
    static Vector Zero() { return vdupq_n_u8(0); }
    static Vector Equal8(Vector a, Vector b) { return vceqq_u8(a, b); }
    static Vector Add8(Vector a, Vector b) { return vaddq_u8(a, b); }
    static Vector Or(Vector a, Vector b) { return vorrq_u8(a, b); }
    static Vector Keep(Vector converted, Vector bytes, Vector mask) {
        return vbslq_u8(mask, bytes, converted);
    }
    // The zip of both operands: its first half interleaves their low eight
    // bytes, its second half their high eight.
    static Vector UnpackLow(Vector a, Vector b) { return vzipq_u8(a, b).val[0]; }
    static Vector UnpackHigh(Vector a, Vector b) { return vzipq_u8(a, b).val[1]; }
    // The 32-bit products of each half, narrowed to their high 16 bits.
    static Vector MulHigh16(Vector a, Vector b) {
        const uint16x8_t a16 = vreinterpretq_u16_u8(a);
        const uint16x8_t b16 = vreinterpretq_u16_u8(b);
        const uint32x4_t low = vmull_u16(vget_low_u16(a16), vget_low_u16(b16));
        const uint32x4_t high = vmull_u16(vget_high_u16(a16), vget_high_u16(b16));
        return vreinterpretq_u8_u16(vcombine_u16(vshrn_n_u32(low, 16), vshrn_n_u32(high, 16)));
    }
    static Vector PackUnsigned16(Vector a, Vector b) {
        return vcombine_u8(vqmovn_u16(vreinterpretq_u16_u8(a)),
                           vqmovn_u16(vreinterpretq_u16_u8(b)));
    }
};

#include "convert/kernels/simd/simd_kernel_body.h"

}  // namespace

void ConvertPixelsNeon(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                       std::int32_t width, std::int32_t height, std::int32_t stride,
                       const std::uint8_t* src, std::uint8_t* dst) {
    ConvertWithLanes(multipliers, tables, width, height, stride, src, dst);
}

}  // namespace mirrowen
