// SPDX-License-Identifier: MIT
// The SIMD kernel for AVX-512 (F and BW). This file alone is compiled for
// them, and its code runs only on processors that have them and whose
// operating system saves the 512-bit and opmask registers (see
// simd_kernel_body.h and platform/processor.h).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "convert/kernels/channel_multipliers.h"
#include "convert/kernels/channel_tables.h"
#include "convert/kernels/pixel_runs.h"
#include "convert/kernels/simd/simd_kernels.h"

namespace mirrowen {
namespace {

struct Lanes {
    using Vector = __m512i;
    static constexpr int kBytes = 64;
    // Unpacking works within each 128-bit quarter of the vector: the low
    // unpack takes bytes 0..7 of every quarter, the high one bytes 8..15.
    static constexpr int HalfLaneByte(int half, int lane) {
        return 16 * (lane / 8) + 8 * half + lane % 8;
    }

    static Vector Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::uint8_t* p, Vector v) { _mm512_storeu_si512(p, v); }
    static Vector Zero() { return _mm512_setzero_si512(); }
    static Vector Equal8(Vector a, Vector b) {
        return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b));
    }
    static Vector Add8(Vector a, Vector b) { return _mm512_add_epi8(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm512_or_si512(a, b); }
    static Vector Keep(Vector converted, Vector bytes, Vector mask) {
        return _mm512_ternarylogic_epi32(converted, bytes, mask, 0xF8);  // c | (b & m)
    }
    static Vector UnpackLow(Vector a, Vector b) { return _mm512_unpacklo_epi8(a, b); }
    static Vector UnpackHigh(Vector a, Vector b) { return _mm512_unpackhi_epi8(a, b); }
    static Vector MulHigh16(Vector a, Vector b) { return _mm512_mulhi_epu16(a, b); }
    static Vector PackUnsigned16(Vector a, Vector b) { return _mm512_packus_epi16(a, b); }
};

#include "convert/kernels/simd/simd_kernel_body.h"

}  // namespace

void ConvertPixelsAvx512(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                         std::int32_t width, std::int32_t height, std::int32_t stride,
                         const std::uint8_t* src, std::uint8_t* dst) {
    ConvertWithLanes(multipliers, tables, width, height, stride, src, dst);
}

}  // namespace mirrowen
