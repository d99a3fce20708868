// SPDX-License-Identifier: MIT
#include <emmintrin.h>

#include <cstddef>

#include "convert/kernels/pixel_runs.h"
#include "convert/kernels/simd_kernels.h"

namespace mirrowen {
namespace {

// Three vectors of 16 bytes end on a whole pixel, so one block of 48 bytes
// repeats the channel pattern. Vector k of a block holds bytes 16k..16k+15;
// unpacked to 16-bit lanes, half 0 holds its bytes 0..7 and half 1 its
// bytes 8..15. The arrays below carry each lane's channel values in that
// layout, indexed [vector][half].
constexpr std::ptrdiff_t kVector = 16;
constexpr std::ptrdiff_t kBlock = 3 * kVector;
// Bytes ahead of the current block that are asked for early: a large image
// then streams at nearly the speed of a pass that only reads and writes.
constexpr std::ptrdiff_t kPrefetchAhead = 4096;

struct BlockMultipliers {
    __m128i high[3][2];
    __m128i low[3][2];
    __m128i corrected[kMaxCorrections][3][2];
};

BlockMultipliers SpreadOverBlock(const ChannelMultipliers& multipliers) {
    BlockMultipliers block;
    for (int k = 0; k < 3; ++k) {
        for (int h = 0; h < 2; ++h) {
            alignas(16) std::uint16_t high[8];
            alignas(16) std::uint16_t low[8];
            alignas(16) std::uint16_t corrected[kMaxCorrections][8];
            for (int lane = 0; lane < 8; ++lane) {
                const ChannelMultiplier& m = multipliers.channel[(kVector * k + 8 * h + lane) % 3];
                high[lane] = m.high;
                low[lane] = m.low;
                for (int j = 0; j < kMaxCorrections; ++j) {
                    corrected[j][lane] = m.corrected[j];
                }
            }
            block.high[k][h] = _mm_load_si128(reinterpret_cast<const __m128i*>(high));
            block.low[k][h] = _mm_load_si128(reinterpret_cast<const __m128i*>(low));
            for (int j = 0; j < kMaxCorrections; ++j) {
                block.corrected[j][k][h] =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(corrected[j]));
            }
        }
    }
    return block;
}

// (v * high + ((v * low) >> 16)) >> 8 in each 16-bit lane, less 1 in the
// lanes whose v is one of the first kCorrections corrected values.
template <int kCorrections>
inline __m128i MultiplyShiftLanes(__m128i v, const BlockMultipliers& block, int k, int h) {
    __m128i r = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(v, block.high[k][h]), _mm_mulhi_epu16(v, block.low[k][h])),
        8);
    for (int j = 0; j < kCorrections; ++j) {
        r = _mm_add_epi16(r, _mm_cmpeq_epi16(v, block.corrected[j][k][h]));  // adds -1
    }
    return r;
}

template <int kCorrections>
inline __m128i ConvertVector(__m128i bytes, const BlockMultipliers& block, int k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first =
        MultiplyShiftLanes<kCorrections>(_mm_unpacklo_epi8(bytes, zero), block, k, 0);
    const __m128i second =
        MultiplyShiftLanes<kCorrections>(_mm_unpackhi_epi8(bytes, zero), block, k, 1);
    return _mm_packus_epi16(first, second);  // every lane is below 256
}

template <int kCorrections>
void ConvertRun(const BlockMultipliers& block, const ChannelTables& tables,
                const std::uint8_t* in, std::uint8_t* out, std::ptrdiff_t bytes) {
    std::ptrdiff_t x = 0;
    for (; x + kBlock <= bytes; x += kBlock) {
        if (x + kPrefetchAhead + kBlock <= bytes) {
            // The first and last byte of a block 48 bytes long: every cache
            // line of the run gets a request.
            _mm_prefetch(reinterpret_cast<const char*>(in + x + kPrefetchAhead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(in + x + kPrefetchAhead + kBlock - 1),
                         _MM_HINT_T0);
        }
        for (int k = 0; k < 3; ++k) {
            const __m128i* from = reinterpret_cast<const __m128i*>(in + x + kVector * k);
            __m128i* to = reinterpret_cast<__m128i*>(out + x + kVector * k);
            _mm_storeu_si128(to, ConvertVector<kCorrections>(_mm_loadu_si128(from), block, k));
        }
    }
    // Whole vectors after the last block continue its channel pattern.
    for (int k = 0; x + kVector <= bytes; x += kVector, ++k) {
        const __m128i* from = reinterpret_cast<const __m128i*>(in + x);
        __m128i* to = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(to, ConvertVector<kCorrections>(_mm_loadu_si128(from), block, k));
    }
    for (; x < bytes; ++x) {
        out[x] = tables.channel[x % 3][in[x]];
    }
}

template <int kCorrections>
void ConvertRuns(const BlockMultipliers& block, const ChannelTables& tables,
                 const PixelRuns& runs, const std::uint8_t* src, std::uint8_t* dst) {
    for (std::ptrdiff_t i = 0; i < runs.count; ++i) {
        ConvertRun<kCorrections>(block, tables, src + i * runs.step, dst + i * runs.step,
                                 runs.bytes);
    }
}

}  // namespace

void ConvertPixelsSse2(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                       std::int32_t width, std::int32_t height, std::int32_t stride,
                       const std::uint8_t* src, std::uint8_t* dst) {
    static_assert(kMaxCorrections == 3, "one instantiation per number of corrections");
    const BlockMultipliers block = SpreadOverBlock(multipliers);
    const PixelRuns runs = SplitIntoRuns(width, height, stride);
    switch (multipliers.corrections) {
        case 0: ConvertRuns<0>(block, tables, runs, src, dst); break;
        case 1: ConvertRuns<1>(block, tables, runs, src, dst); break;
        case 2: ConvertRuns<2>(block, tables, runs, src, dst); break;
        default: ConvertRuns<3>(block, tables, runs, src, dst); break;
    }
}

}  // namespace mirrowen
