// SPDX-License-Identifier: MIT
// Compiled for AVX2. Uses nothing inline from shared headers: an inline
// function compiled here could be the copy the linker keeps for every caller.
#include <immintrin.h>

#include <cstddef>

#include "convert/kernels/pixel_runs.h"
#include "convert/kernels/simd_kernels.h"

namespace mirrowen {
namespace {

// Three vectors of 32 bytes end on a whole pixel, so one block of 96 bytes
// repeats the channel pattern. Unpacking works within 128-bit lanes: for
// vector k (bytes 32k..32k+31) the low unpack holds its bytes 0..7 and
// 16..23, the high unpack its bytes 8..15 and 24..31, and the saturating
// pack puts them back in order. The arrays below carry each 16-bit lane's
// channel values in that layout, indexed [vector][half].
constexpr std::ptrdiff_t kVector = 32;
constexpr std::ptrdiff_t kBlock = 3 * kVector;
// Bytes ahead of the current block that are asked for early: a large image
// then streams at nearly the speed of a pass that only reads and writes.
constexpr std::ptrdiff_t kPrefetchAhead = 4096;

struct BlockMultipliers {
    __m256i high[3][2];
    __m256i low[3][2];
    __m256i corrected[kMaxCorrections][3][2];
};

BlockMultipliers SpreadOverBlock(const ChannelMultipliers& multipliers) {
    BlockMultipliers block;
    for (int k = 0; k < 3; ++k) {
        for (int h = 0; h < 2; ++h) {
            alignas(32) std::uint16_t high[16];
            alignas(32) std::uint16_t low[16];
            alignas(32) std::uint16_t corrected[kMaxCorrections][16];
            for (int lane = 0; lane < 16; ++lane) {
                // Byte of the vector that lands in this 16-bit lane.
                const int byte = (lane < 8 ? lane : lane + 8) + 8 * h;
                const ChannelMultiplier& m = multipliers.channel[(kVector * k + byte) % 3];
                high[lane] = m.high;
                low[lane] = m.low;
                for (int j = 0; j < kMaxCorrections; ++j) {
                    corrected[j][lane] = m.corrected[j];
                }
            }
            block.high[k][h] = _mm256_load_si256(reinterpret_cast<const __m256i*>(high));
            block.low[k][h] = _mm256_load_si256(reinterpret_cast<const __m256i*>(low));
            for (int j = 0; j < kMaxCorrections; ++j) {
                block.corrected[j][k][h] =
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(corrected[j]));
            }
        }
    }
    return block;
}

// (v * high + ((v * low) >> 16)) >> 8 in each 16-bit lane, less 1 in the
// lanes whose v is one of the first kCorrections corrected values.
template <int kCorrections>
inline __m256i MultiplyShiftLanes(__m256i v, const BlockMultipliers& block, int k, int h) {
    __m256i r = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, block.high[k][h]),
                                                   _mm256_mulhi_epu16(v, block.low[k][h])),
                                  8);
    for (int j = 0; j < kCorrections; ++j) {
        r = _mm256_add_epi16(r, _mm256_cmpeq_epi16(v, block.corrected[j][k][h]));  // adds -1
    }
    return r;
}

template <int kCorrections>
inline __m256i ConvertVector(__m256i bytes, const BlockMultipliers& block, int k) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i first =
        MultiplyShiftLanes<kCorrections>(_mm256_unpacklo_epi8(bytes, zero), block, k, 0);
    const __m256i second =
        MultiplyShiftLanes<kCorrections>(_mm256_unpackhi_epi8(bytes, zero), block, k, 1);
    return _mm256_packus_epi16(first, second);  // every lane is below 256
}

template <int kCorrections>
void ConvertRun(const BlockMultipliers& block, const ChannelTables& tables,
                const std::uint8_t* in, std::uint8_t* out, std::ptrdiff_t bytes) {
    std::ptrdiff_t x = 0;
    for (; x + kBlock <= bytes; x += kBlock) {
        const bool ahead = x + kPrefetchAhead + kBlock <= bytes;
        for (int k = 0; k < 3; ++k) {
            if (ahead) {  // one request per 32 bytes reaches every cache line
                _mm_prefetch(reinterpret_cast<const char*>(in + x + kPrefetchAhead + kVector * k),
                             _MM_HINT_T0);
            }
            const __m256i* from = reinterpret_cast<const __m256i*>(in + x + kVector * k);
            __m256i* to = reinterpret_cast<__m256i*>(out + x + kVector * k);
            _mm256_storeu_si256(to,
                                ConvertVector<kCorrections>(_mm256_loadu_si256(from), block, k));
        }
    }
    // Whole vectors after the last block continue its channel pattern.
    for (int k = 0; x + kVector <= bytes; x += kVector, ++k) {
        const __m256i* from = reinterpret_cast<const __m256i*>(in + x);
        __m256i* to = reinterpret_cast<__m256i*>(out + x);
        _mm256_storeu_si256(to, ConvertVector<kCorrections>(_mm256_loadu_si256(from), block, k));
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

void ConvertPixelsAvx2(const ChannelMultipliers& multipliers, const ChannelTables& tables,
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
