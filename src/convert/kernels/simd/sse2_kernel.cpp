// SPDX-License-Identifier: MIT
// The SIMD kernel for SSE2, which every x86 processor the library runs on has.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "convert/kernels/channel_multipliers.h"
#include "convert/kernels/channel_tables.h"
#include "convert/kernels/pixel_runs.h"
#include "convert/kernels/simd/simd_kernels.h"

namespace mirrowen {
namespace {

// Wraps the SSE2 intrinsics as the 16-byte vector type and operations for the shared kernel body.
// That body is included after this struct and inside the unnamed namespace, so it binds to these
// versions and stays private to this source file. The exported function only forwards its
// arguments to ConvertWithLanes.
struct Lanes {
    using Vector = __m128i;
    static constexpr int kBytes = 16;
    // Index of the vector byte that unpacking puts in 16-bit lane `lane` of a half: half 1, lane 3
    // is byte 11.
    static constexpr int HalfLaneByte(int half, int lane) { return 8 * half + lane; }

    static Vector Load(const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static void Store(std::uint8_t* p, Vector v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    static Vector Zero() { return _mm_setzero_si128(); }
    static Vector Equal8(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector Add8(Vector a, Vector b) { return _mm_add_epi8(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector Keep(Vector converted, Vector bytes, Vector mask) {
        return _mm_or_si128(converted, _mm_and_si128(bytes, mask));  // converted is 0 in mask
    }
    static Vector UnpackLow(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
    static Vector UnpackHigh(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }
    static Vector MulHigh16(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
    // Reads lanes as signed and clamps them to 0..255 (300 gives 255, 0x8000 gives 0), so only
    // lanes already below 256 pass unchanged. `a` fills the low 8 bytes, which restores the order
    // split by UnpackLow and UnpackHigh.
    static Vector PackUnsigned16(Vector a, Vector b) { return _mm_packus_epi16(a, b); }
};

#include "convert/kernels/simd/simd_kernel_body.h"

}  // namespace

void ConvertPixelsSse2(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                       std::int32_t width, std::int32_t height, std::int32_t stride,
                       const std::uint8_t* src, std::uint8_t* dst) {
    ConvertWithLanes(multipliers, tables, width, height, stride, src, dst);
}

}  // namespace mirrowen
