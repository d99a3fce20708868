#include <emmintrin.h>

#include <cstddef>

#include "convert/kernels/pixel_runs.h"
#include "convert/kernels/simd_kernels.h"

namespace mirrowen {
namespace {

// Three vectors of 16 bytes end on a whole pixel, so one block of 48 bytes
// repeats the channel pattern. Vector k of a block holds bytes 16k..16k+15;
// unpacked to 16-bit lanes, half 0 holds its bytes 0..7 and half 1 its
// bytes 8..15. high[k][h] and low[k][h] carry each lane's channel multiplier.
constexpr std::ptrdiff_t kVector = 16;
constexpr std::ptrdiff_t kBlock = 3 * kVector;
// Bytes ahead of the current block that are asked for early: a large image
// then streams at nearly the speed of a pass that only reads and writes.
constexpr std::ptrdiff_t kPrefetchAhead = 4096;

struct BlockMultipliers {
    __m128i high[3][2];
    __m128i low[3][2];
};

BlockMultipliers SpreadOverBlock(const ChannelMultipliers& multipliers) {
    alignas(16) std::uint16_t high[kBlock];
    alignas(16) std::uint16_t low[kBlock];
    for (std::ptrdiff_t i = 0; i < kBlock; ++i) {
        high[i] = multipliers.high[i % 3];
        low[i] = multipliers.low[i % 3];
    }
    BlockMultipliers block;
    for (int k = 0; k < 3; ++k) {
        for (int h = 0; h < 2; ++h) {
            const std::ptrdiff_t first = kVector * k + 8 * h;
            block.high[k][h] = _mm_load_si128(reinterpret_cast<const __m128i*>(high + first));
            block.low[k][h] = _mm_load_si128(reinterpret_cast<const __m128i*>(low + first));
        }
    }
    return block;
}

// (v * high + ((v * low) >> 16)) >> 8 in each 16-bit lane.
inline __m128i MultiplyShiftLanes(__m128i v, __m128i high, __m128i low) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, high), _mm_mulhi_epu16(v, low)), 8);
}

inline __m128i ConvertVector(__m128i bytes, const __m128i high[2], const __m128i low[2]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = MultiplyShiftLanes(_mm_unpacklo_epi8(bytes, zero), high[0], low[0]);
    const __m128i second = MultiplyShiftLanes(_mm_unpackhi_epi8(bytes, zero), high[1], low[1]);
    return _mm_packus_epi16(first, second);  // every lane is below 256
}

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
            _mm_storeu_si128(to, ConvertVector(_mm_loadu_si128(from), block.high[k], block.low[k]));
        }
    }
    // Whole vectors after the last block continue its channel pattern.
    for (int k = 0; x + kVector <= bytes; x += kVector, ++k) {
        const __m128i* from = reinterpret_cast<const __m128i*>(in + x);
        __m128i* to = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(to, ConvertVector(_mm_loadu_si128(from), block.high[k], block.low[k]));
    }
    for (; x < bytes; ++x) {
        out[x] = tables.channel[x % 3][in[x]];
    }
}

}  // namespace

void ConvertPixelsSse2(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                       std::int32_t width, std::int32_t height, std::int32_t stride,
                       const std::uint8_t* src, std::uint8_t* dst) {
    const BlockMultipliers block = SpreadOverBlock(multipliers);
    const PixelRuns runs = SplitIntoRuns(width, height, stride);
    for (std::ptrdiff_t i = 0; i < runs.count; ++i) {
        ConvertRun(block, tables, src + i * runs.step, dst + i * runs.step, runs.bytes);
    }
}

}  // namespace mirrowen
