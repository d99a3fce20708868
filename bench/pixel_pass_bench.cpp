// SPDX-License-Identifier: MIT
// In-place conversion of a page against the memory limit of an in-place
// pass: at a typical print's setting and factors, at factors whose
// multipliers need corrections, and with each kernel forced.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "color/blackbody_gains.h"
#include "convert/kernels/kernel_choice.h"
#include "convert/kernels/kernel_dispatch.h"
#include "mirrowen.h"
#include "platform/processor.h"
#include "page_image.h"
#include "paired_turns.h"

namespace mirrowen_bench {
namespace {

using mirrowen::ChannelFactors;
using mirrowen::PixelKernel;

std::vector<std::uint8_t>& Page() {
    static std::vector<std::uint8_t> page = MakePagePixels();
    return page;
}

void SetPageBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPageBytes));
}

// The memory limit: read every byte and write it back changed, with the
// widest vectors the processor has, four of them per step, stored on vector
// boundaries (as the kernels store theirs).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void FlipAvx2(std::uint8_t* bytes, std::size_t size,
                                              std::uint8_t key) {
    const __m256i k = _mm256_set1_epi8(static_cast<char>(key));
    std::size_t i = 0;
    for (; i < size && reinterpret_cast<std::uintptr_t>(bytes + i) % 32 != 0; ++i) {
        bytes[i] ^= key;
    }
    for (; i + 128 <= size; i += 128) {
        __m256i* p = reinterpret_cast<__m256i*>(bytes + i);
        const __m256i a = _mm256_loadu_si256(p);
        const __m256i b = _mm256_loadu_si256(p + 1);
        const __m256i c = _mm256_loadu_si256(p + 2);
        const __m256i d = _mm256_loadu_si256(p + 3);
        _mm256_storeu_si256(p, _mm256_xor_si256(a, k));
        _mm256_storeu_si256(p + 1, _mm256_xor_si256(b, k));
        _mm256_storeu_si256(p + 2, _mm256_xor_si256(c, k));
        _mm256_storeu_si256(p + 3, _mm256_xor_si256(d, k));
    }
    for (; i < size; ++i) {
        bytes[i] ^= key;
    }
}

void FlipSse2(std::uint8_t* bytes, std::size_t size, std::uint8_t key) {
    const __m128i k = _mm_set1_epi8(static_cast<char>(key));
    std::size_t i = 0;
    for (; i < size && reinterpret_cast<std::uintptr_t>(bytes + i) % 16 != 0; ++i) {
        bytes[i] ^= key;
    }
    for (; i + 64 <= size; i += 64) {
        __m128i* p = reinterpret_cast<__m128i*>(bytes + i);
        const __m128i a = _mm_loadu_si128(p);
        const __m128i b = _mm_loadu_si128(p + 1);
        const __m128i c = _mm_loadu_si128(p + 2);
        const __m128i d = _mm_loadu_si128(p + 3);
        _mm_storeu_si128(p, _mm_xor_si128(a, k));
        _mm_storeu_si128(p + 1, _mm_xor_si128(b, k));
        _mm_storeu_si128(p + 2, _mm_xor_si128(c, k));
        _mm_storeu_si128(p + 3, _mm_xor_si128(d, k));
    }
    for (; i < size; ++i) {
        bytes[i] ^= key;
    }
}

void Flip(std::uint8_t* bytes, std::size_t size, std::uint8_t key) {
    static const bool avx2 = mirrowen::QueryProcessorFeatures().avx2;
    if (avx2) {
        FlipAvx2(bytes, size, key);
    } else {
        FlipSse2(bytes, size, key);
    }
}
#else
void Flip(std::uint8_t* bytes, std::size_t size, std::uint8_t key) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] ^= key;
    }
}
#endif

void InPlaceMemoryPass(benchmark::State& state) {
    std::vector<std::uint8_t>& page = Page();
    std::uint8_t key = 0x5A;
    benchmark::DoNotOptimize(key);
    for (auto _ : state) {
        Flip(page.data(), page.size(), key);
        benchmark::ClobberMemory();
    }
    SetPageBytes(state);
}

void InPlaceBmpBufferConvert(benchmark::State& state) {
    std::vector<std::uint8_t>& page = Page();
    BmpBuffer image = {kPageWidth, kPageHeight, 24, page.data()};
    for (auto _ : state) {
        RgbTriple factors = kPrintFactors;
        if (BmpBufferConvert(&image, &factors, kPrintCct) != 0) {
            state.SkipWithError("BmpBufferConvert failed");
        }
        benchmark::ClobberMemory();
    }
    SetPageBytes(state);
}

// The memory pass and the conversion at `cct` with `factors` in turns. The
// kernels' work per byte depends only on the number of corrected values
// (0 to 3) and on whether a channel keeps its bytes, so these cases cover
// every factor text of up to three decimals at every setting:
//   print: the typical print; blue has the gain 1 and the factor 1, so it
//     keeps its bytes;
//   gain_one_corrected: the double nearest 0.7 on the channel whose gain
//     is 1, three corrected values;
//   all_corrected: the setting 0 with the doubles nearest 0.7, 0.58 and
//     0.35 on all three channels, three corrected values;
//   kept_and_corrected: the setting 0 with 1 on one channel besides 0.7
//     and 0.58, the most work per byte.
void InPlaceInTurns(benchmark::State& state, std::int32_t cct, RgbTriple factors) {
    std::vector<std::uint8_t>& page = Page();
    BmpBuffer image = {kPageWidth, kPageHeight, 24, page.data()};
    std::uint8_t key = 0x5A;
    benchmark::DoNotOptimize(key);
    TimeInTurns(
        state,
        [&] {
            Flip(page.data(), page.size(), key);
            return true;
        },
        [&] {
            RgbTriple used = factors;
            return BmpBufferConvert(&image, &used, cct) == 0;
        });
}

// One kernel forced, in turns with the memory pass, at `cct` with `factors`
// (the cases above), as ConvertPixels runs it on the page.
void InPlaceKernelInTurns(benchmark::State& state, PixelKernel kernel, std::int32_t cct,
                          RgbTriple factors) {
    if (!mirrowen::PixelKernelRuns(kernel, mirrowen::QueryProcessorFeatures())) {
        state.SkipWithError("kernel not available here");
        return;
    }
    std::vector<std::uint8_t>& page = Page();
    RgbTriple gains;
    mirrowen::SettingToGains(cct, &gains);
    const ChannelFactors channel = {gains.blue * factors.blue, gains.green * factors.green,
                                    gains.red * factors.red};
    std::uint8_t key = 0x5A;
    benchmark::DoNotOptimize(key);
    TimeInTurns(
        state,
        [&] {
            Flip(page.data(), page.size(), key);
            return true;
        },
        [&] {
            return mirrowen::ConvertPixels(kernel, channel, kPageWidth, kPageHeight,
                                           kPageStride, page.data(), page.data()) == kernel;
        });
}

// One kernel forced, with the channel factors of the setting above.
void InPlaceKernel(benchmark::State& state, PixelKernel kernel) {
    if (!mirrowen::PixelKernelRuns(kernel, mirrowen::QueryProcessorFeatures())) {
        state.SkipWithError("kernel not available here");
        return;
    }
    std::vector<std::uint8_t>& page = Page();
    RgbTriple gains;
    mirrowen::TemperatureToGains(mirrowen::CctToTemperature(kPrintCct), &gains);
    const ChannelFactors channel = {gains.blue * kPrintFactors.blue,
                                    gains.green * kPrintFactors.green,
                                    gains.red * kPrintFactors.red};
    for (auto _ : state) {
        if (mirrowen::ConvertPixels(kernel, channel, kPageWidth, kPageHeight, kPageStride,
                                    page.data(), page.data()) != kernel) {
            state.SkipWithError("the kernel gave way to the table kernel");
        }
        benchmark::ClobberMemory();
    }
    SetPageBytes(state);
}

void InPlaceScalarKernel(benchmark::State& state) { InPlaceKernel(state, PixelKernel::kScalar); }
void InPlaceTableKernel(benchmark::State& state) { InPlaceKernel(state, PixelKernel::kTable); }

BENCHMARK(InPlaceMemoryPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlaceBmpBufferConvert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(InPlaceInTurns, print, kPrintCct, kPrintFactors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceInTurns, gain_one_corrected, kPrintCct, RgbTriple{0.9, 0.95, 0.7})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceInTurns, all_corrected, 0, RgbTriple{0.7, 0.58, 0.35})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceInTurns, kept_and_corrected, 0, RgbTriple{0.7, 0.58, 1.0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(InPlaceScalarKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlaceTableKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(__x86_64__) || defined(__i386__)
void InPlaceSse2Kernel(benchmark::State& state) { InPlaceKernel(state, PixelKernel::kSse2); }
void InPlaceAvx2Kernel(benchmark::State& state) { InPlaceKernel(state, PixelKernel::kAvx2); }

void InPlaceAvx512Kernel(benchmark::State& state) { InPlaceKernel(state, PixelKernel::kAvx512); }

BENCHMARK(InPlaceSse2Kernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlaceAvx2Kernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InPlaceAvx512Kernel)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each x86 kernel in turns with the memory pass, with the print's factors
// and with corrected values on all three channels.
BENCHMARK_CAPTURE(InPlaceKernelInTurns, sse2_print, PixelKernel::kSse2, kPrintCct, kPrintFactors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceKernelInTurns, sse2_all_corrected, PixelKernel::kSse2, 0,
                  RgbTriple{0.7, 0.58, 0.35})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceKernelInTurns, avx2_print, PixelKernel::kAvx2, kPrintCct, kPrintFactors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceKernelInTurns, avx2_all_corrected, PixelKernel::kAvx2, 0,
                  RgbTriple{0.7, 0.58, 0.35})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceKernelInTurns, avx512_print, PixelKernel::kAvx512, kPrintCct,
                  kPrintFactors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceKernelInTurns, avx512_all_corrected, PixelKernel::kAvx512, 0,
                  RgbTriple{0.7, 0.58, 0.35})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

#if defined(__aarch64__) || defined(__arm__)
void InPlaceNeonKernel(benchmark::State& state) { InPlaceKernel(state, PixelKernel::kNeon); }

BENCHMARK(InPlaceNeonKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The NEON kernel in turns with the memory pass, as the x86 kernels above.
BENCHMARK_CAPTURE(InPlaceKernelInTurns, neon_print, PixelKernel::kNeon, kPrintCct, kPrintFactors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InPlaceKernelInTurns, neon_all_corrected, PixelKernel::kNeon, 0,
                  RgbTriple{0.7, 0.58, 0.35})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// The portable table kernel in turns, on every processor.
BENCHMARK_CAPTURE(InPlaceKernelInTurns, table_print, PixelKernel::kTable, kPrintCct,
                  kPrintFactors)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace mirrowen_bench
