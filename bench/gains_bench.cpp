// SPDX-License-Identifier: MIT
// The gains computation of one call against converting a small image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "color/blackbody_gains.h"
#include "mirrowen.h"

namespace mirrowen_bench {
namespace {

void GainsPerCall(benchmark::State& state) {
    std::int32_t cct = 5000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cct);
        RgbTriple gains;
        mirrowen::TemperatureToGains(mirrowen::CctToTemperature(cct), &gains);
        benchmark::DoNotOptimize(gains);
    }
}

// A 64 x 64 image with factors but no temperature: the pass without gains.
void Convert64x64(benchmark::State& state) {
    constexpr std::int32_t kSide = 64;
    std::vector<std::uint8_t> pixels(3 * kSide * kSide, 200);
    BmpBuffer image = {kSide, kSide, 24, pixels.data()};
    for (auto _ : state) {
        RgbTriple factors = {0.9, 0.95, 1.0};
        BmpBufferConvert(&image, &factors, 0);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(GainsPerCall)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Convert64x64)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace mirrowen_bench
