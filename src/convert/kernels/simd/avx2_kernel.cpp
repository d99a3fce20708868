// SPDX-License-Identifier: MIT
// The SIMD kernel for AVX2. This file alone is compiled for AVX2, and its
// code runs only on processors that have it (see simd_kernel_body.h).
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
    using Vector = __m256i;
    static constexpr int kBytes = 32;
    // Unpacking works within each 128-bit half of the vector: the low unpack
    // takes bytes 0..7 and 16..23, the high one bytes 8..15 and 24..31, and
    // packing puts them back in order.
    static constexpr int HalfLaneByte(int half, int lane) {
        return 8 * half + (lane < 8 ? lane : lane + 8);
    }

    static Vector Load(const std::uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(std::uint8_t* p, Vector v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static Vector Zero() { return _mm256_setzero_si256(); }
    static Vector Equal8(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static Vector Add8(Vector a, Vector b) { return _mm256_add_epi8(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector Keep(Vector converted, Vector bytes, Vector mask) {
        return _mm256_blendv_epi8(converted, bytes, mask);
    }
    static Vector UnpackLow(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
    static Vector UnpackHigh(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }
    static Vector MulHigh16(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
    static Vector PackUnsigned16(Vector a, Vector b) { return _mm256_packus_epi16(a, b); }
};

#include "convert/kernels/simd/simd_kernel_body.h"

}  // namespace

void ConvertPixelsAvx2(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                       std::int32_t width, std::int32_t height, std::int32_t stride,
                       const std::uint8_t* src, std::uint8_t* dst) {
    ConvertWithLanes(multipliers, tables, width, height, stride, src, dst);
}

}  // namespace mirrowen
