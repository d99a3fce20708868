// SPDX-License-Identifier: MIT
// Every pixel kernel against the scalar one, which defines the bytes; the
// fit of the SIMD kernels' multipliers; the choice of kernel.
#include "convert/kernels/kernel_dispatch.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "color/blackbody_gains.h"
#include "convert/kernels/channel_multipliers.h"
#include "convert/kernels/channel_tables.h"
#include "convert/kernels/kernel_choice.h"
#include "convert/kernels/pixel_kernels.h"
#include "convert/kernels/scalar_kernel.h"
#include "load_time.h"

namespace mirrowen {

// Parameterised tests print kernels by name.
void PrintTo(PixelKernel kernel, std::ostream* os) { *os << PixelKernelName(kernel); }
void PrintTo(const PixelKernelEntry& entry, std::ostream* os) { *os << entry.name; }

namespace {

using Bytes = std::vector<std::uint8_t>;

bool Runs(PixelKernel kernel) { return PixelKernelRuns(kernel, kLoadTime.processor); }

// Factors whose products with some byte values land on or next to whole
// numbers, where a multiply-shift is most likely to go wrong.
std::vector<double> ManyFactors() {
    std::vector<double> factors = {0.0, -0.0, 1.0};
    double belowOne = 1.0;
    for (int i = 0; i < 4; ++i) {
        belowOne = std::nextafter(belowOne, 0.0);
        factors.push_back(belowOne);
    }
    // p/q and its neighbours for small q.
    for (int q = 2; q <= 40; ++q) {
        for (int p = 1; p < q; ++p) {
            const double f = static_cast<double>(p) / q;
            factors.push_back(std::nextafter(f, 0.0));
            factors.push_back(f);
            factors.push_back(std::nextafter(f, 1.0));
        }
    }
    // Between neighbouring fractions of the largest denominators, where the
    // factors with one table span the least and a 16-bit multiplier only
    // just fits (see FactorsBetweenTheClosestFractionsFit).
    for (int k = 200; k <= 254; ++k) {
        factors.push_back((static_cast<double>(k - 1) / k + static_cast<double>(k) / (k + 1)) /
                          2);
        factors.push_back((1.0 / (k + 1) + 1.0 / k) / 2);
        factors.push_back(std::nextafter(static_cast<double>(k) / (k + 1), 0.0));
    }
    // Decimal factors as a settings text gives them: 0.001 to 0.999.
    for (int k = 1; k < 1000; ++k) {
        factors.push_back(k / 1000.0);
    }
    // The channel factors of many settings' gains times typical factors.
    const std::int32_t settings[] = {1,    2,    10,   100,  500,  1000,  2000,  3000,
                                     4000, 5000, 5500, 6000, 6500, 7000,  8000,  9000,
                                     10000, 11000, 11111, 20000, -100, -1000, -5000, -12000};
    const double typical[] = {1.0, 0.95, 0.9, 0.75, 0.5, 0.3, 0.123};
    for (std::int32_t setting : settings) {
        RgbTriple gains;
        EXPECT_EQ(TemperatureToGains(CctToTemperature(setting), &gains), 0) << setting;
        for (double t : typical) {
            factors.push_back(gains.blue * t);
            factors.push_back(gains.green * t);
            factors.push_back(gains.red * t);
        }
    }
    // Outside [0, 1], which saturates.
    factors.push_back(1.5);
    factors.push_back(-0.5);
    factors.push_back(std::numeric_limits<double>::infinity());
    factors.push_back(std::numeric_limits<double>::quiet_NaN());
    return factors;
}

// One row of 256 pixels in which each channel takes every byte value once.
Bytes EveryByteValue() {
    Bytes row(3 * 256);
    for (int x = 0; x < 256; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(x);
        row[3 * x + 1] = static_cast<std::uint8_t>(x + 85);
        row[3 * x + 2] = static_cast<std::uint8_t>(x + 170);
    }
    return row;
}

// Every kernel of the table, skipped where the processor lacks it.
class KernelTest : public ::testing::TestWithParam<PixelKernelEntry> {
protected:
    void SetUp() override {
        if (!Runs(Kernel())) {
            GTEST_SKIP() << GetParam().name << " does not run here";
        }
    }
    PixelKernel Kernel() const { return GetParam().kernel; }
};

TEST_P(KernelTest, EveryByteValueOfManyFactorsIsExact) {
    const std::vector<double> factors = ManyFactors();
    const Bytes source = EveryByteValue();
    for (size_t i = 0; i + 2 < factors.size(); ++i) {
        // Each factor takes its turn as blue, green and red.
        const ChannelFactors channel = {factors[i], factors[i + 1], factors[i + 2]};
        Bytes expected = source;
        ConvertPixelsScalar(channel, 256, 1, 3 * 256, expected.data(), expected.data());
        Bytes actual = source;
        ConvertPixels(Kernel(), channel, 256, 1, 3 * 256, actual.data(), actual.data());
        ASSERT_EQ(actual, expected) << "factors " << channel.blue << ", " << channel.green
                                    << ", " << channel.red;
    }
}

struct Geometry {
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;
    size_t offset;  // of the first pixel from the start of the allocation
};

std::vector<Geometry> ManyGeometries() {
    std::vector<Geometry> geometries;
    for (std::int32_t width : {1, 2, 3, 5, 10, 11, 15, 16, 21, 31, 32, 33, 42, 43, 63, 64, 65,
                               70, 1365, 1366, 1367, 2000}) {
        const std::int32_t packed = 3 * width;
        const std::int32_t padded = (packed + 3) / 4 * 4;
        for (std::int32_t stride : {packed, padded, packed + 1, packed + 7}) {
            for (std::int32_t height : {1, 2, 3}) {
                for (size_t offset : {0, 1, 3}) {
                    geometries.push_back(Geometry{width, height, stride, offset});
                }
            }
        }
    }
    for (std::int32_t width = 1; width <= 70; ++width) {
        geometries.push_back(Geometry{width, 2, (3 * width + 3) / 4 * 4, 1});
    }
    // Every distance of the first pixel from a vector boundary, with rows
    // whose stride moves each row's distance and channel phase on.
    // (64 bytes: the widest vectors, AVX-512's).
    for (size_t offset = 0; offset < 64; ++offset) {
        geometries.push_back(Geometry{43, 3, 3 * 43 + 1, offset});
        geometries.push_back(Geometry{700, 2, 3 * 700 + 5, offset});
    }
    return geometries;
}

// The pixel memory of `g`, exactly as large as the image needs after the
// offset, so that a sanitizer catches any access past the last pixel.
Bytes Memory(const Geometry& g, std::uint8_t seed) {
    Bytes memory(g.offset + static_cast<size_t>(g.height - 1) * g.stride + 3 * g.width);
    for (size_t i = 0; i < memory.size(); ++i) {
        memory[i] = static_cast<std::uint8_t>(i * 151 + seed);
    }
    return memory;
}

// Channel factors that the SIMD kernels take with a plain multiplier; with
// corrected values (0.7 times 90 rounds down to 62.99..., times 100 up to
// exactly 70); with those and a channel that keeps its bytes; and ones they
// hand to the table (too many corrected values).
const ChannelFactors kFitting = {0.75, 0.5, 0.9137};
const ChannelFactors kCorrected = {0.7, 0.58, 0.9137};
const ChannelFactors kKeptAndCorrected = {0.7, 1.0, 0.58};
const ChannelFactors kUnfitting = {std::nextafter(0.4, 0.0), 0.5, 0.9137};

TEST_P(KernelTest, EveryGeometryInPlaceAndOutOfPlace) {
    for (const ChannelFactors& channel : {kFitting, kCorrected, kKeptAndCorrected, kUnfitting}) {
        for (const Geometry& g : ManyGeometries()) {
            SCOPED_TRACE(testing::Message() << "width " << g.width << " height " << g.height
                                            << " stride " << g.stride << " offset " << g.offset
                                            << " blue " << channel.blue);
            // In place: the padding and the bytes before the image stay.
            Bytes expected = Memory(g, 7);
            ConvertPixelsScalar(channel, g.width, g.height, g.stride, expected.data() + g.offset,
                                expected.data() + g.offset);
            Bytes actual = Memory(g, 7);
            ConvertPixels(Kernel(), channel, g.width, g.height, g.stride,
                          actual.data() + g.offset, actual.data() + g.offset);
            ASSERT_EQ(actual, expected);

            // Into a separate buffer: the source stays, the destination's
            // padding keeps what it held.
            const Bytes source = Memory(g, 7);
            Bytes expectedOut = Memory(g, 99);
            ConvertPixelsScalar(channel, g.width, g.height, g.stride, source.data() + g.offset,
                                expectedOut.data() + g.offset);
            Bytes out = Memory(g, 99);
            ConvertPixels(Kernel(), channel, g.width, g.height, g.stride,
                          source.data() + g.offset, out.data() + g.offset);
            ASSERT_EQ(out, expectedOut);
            ASSERT_EQ(source, Memory(g, 7));
        }
    }
}

TEST_P(KernelTest, RunsForFittingFactorsAndGivesWayToTheTableOtherwise) {
    Bytes pixels = EveryByteValue();
    for (const ChannelFactors& channel : {kFitting, kCorrected, kKeptAndCorrected}) {
        EXPECT_EQ(ConvertPixels(Kernel(), channel, 256, 1, 768, pixels.data(), pixels.data()),
                  Kernel());
    }
    const bool simd = Kernel() == PixelKernel::kSse2 || Kernel() == PixelKernel::kAvx2 ||
                      Kernel() == PixelKernel::kAvx512 || Kernel() == PixelKernel::kNeon;
    EXPECT_EQ(ConvertPixels(Kernel(), kUnfitting, 256, 1, 768, pixels.data(), pixels.data()),
              simd ? PixelKernel::kTable : Kernel());
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, ::testing::ValuesIn(kPixelKernelNames),
                         [](const auto& kernel) { return std::string(kernel.param.name); });

// Whether multipliers fit all three channels, so that the SIMD kernels
// take the factors rather than the table kernel.
bool MultipliersFit(const ChannelFactors& channel) {
    ChannelTables tables;
    BuildChannelTables(channel, &tables);
    ChannelMultipliers multipliers;
    return FitChannelMultipliers(tables, &multipliers);
}

// Factors as settings texts give them, up to three decimals, all get
// multipliers, on a channel whose gain is 1 (and at the setting 0 on all).
TEST(ChannelMultipliersTest, DecimalFactorsFit) {
    for (int k = 0; k <= 1000; ++k) {
        const double f = k / 1000.0;
        ASSERT_TRUE(MultipliersFit(ChannelFactors{f, f, f})) << f;
    }
}

// A multiplier fits even where the factors with one table span the least:
// from k = 128 on, (k-1)/k and k/(k+1), and 1/(k+1) and 1/k, have no
// fraction of a denominator up to 255 between them, and only
// 1 / (k * (k + 1)) between them.
TEST(ChannelMultipliersTest, FactorsBetweenTheClosestFractionsFit) {
    for (int k = 128; k <= 254; ++k) {
        const double nearOne =
            (static_cast<double>(k - 1) / k + static_cast<double>(k) / (k + 1)) / 2;
        const double nearZero = (1.0 / (k + 1) + 1.0 / k) / 2;
        ASSERT_TRUE(MultipliersFit(ChannelFactors{nearOne, nearZero, 0.5})) << k;
    }
}

// So do the gains of every setting, and the gains times every factor text
// at every 499th setting. Below -12764 and above 11112 the gains repeat.
TEST(ChannelMultipliersTest, SettingsGainsTimesDecimalFactorsFit) {
    for (std::int32_t setting = -12770; setting <= 11120; ++setting) {
        RgbTriple gains;
        ASSERT_EQ(SettingToGains(setting, &gains), 0);
        ASSERT_TRUE(MultipliersFit(ChannelFactors{gains.blue, gains.green, gains.red}))
            << "setting " << setting;
        if (setting % 499 != 0) {
            continue;
        }
        for (int k = 0; k <= 1000; ++k) {
            const double f = k / 1000.0;
            ASSERT_TRUE(MultipliersFit(ChannelFactors{gains.blue * f, gains.green * f,
                                                      gains.red * f}))
                << "setting " << setting << ", factor " << f;
        }
    }
}

// The corrected values cost the kernels work per byte; these are the
// decimal factors that need them, and the most any needs.
TEST(ChannelMultipliersTest, CorrectedValuesOfDecimalFactors) {
    const struct {
        double factor;
        int corrections;
    } cases[] = {{0.35, 1}, {0.575, 1}, {0.58, 3}, {0.7, 3}, {0.82, 1}, {0.5, 0}, {1.0, 0}};
    for (const auto& c : cases) {
        ChannelTables tables;
        BuildChannelTables(ChannelFactors{c.factor, 0.5, 0.5}, &tables);
        ChannelMultipliers multipliers;
        ASSERT_TRUE(FitChannelMultipliers(tables, &multipliers)) << c.factor;
        EXPECT_EQ(multipliers.corrections, c.corrections) << c.factor;
        EXPECT_EQ(multipliers.keep, c.factor == 1.0) << c.factor;
    }
}

// Every name of the table, an unknown name, and none, on x86 processors
// with AVX-512, with AVX2 alone and without either: a named kernel serves
// every size, otherwise the table serves small images and the fastest
// kernel the others (AVX2 where AVX-512 runs too: that one only when named).
TEST(ChoosePixelKernelsTest, NamedKernelsGiveWayDownAndAnythingElseIsTheFastestBySize) {
    if (!PixelKernelRuns(PixelKernel::kSse2, ProcessorFeatures{false, false, false})) {
        GTEST_SKIP() << "no x86 kernels in this build";
    }
    constexpr PixelKernel kScalar = PixelKernel::kScalar;
    constexpr PixelKernel kTable = PixelKernel::kTable;
    constexpr PixelKernel kSse2 = PixelKernel::kSse2;
    constexpr PixelKernel kAvx2 = PixelKernel::kAvx2;
    constexpr PixelKernel kAvx512 = PixelKernel::kAvx512;
    const struct {
        const char* name;
        PixelKernelChoice withAvx512;
        PixelKernelChoice withAvx2;
        PixelKernelChoice withoutAvx2;
    } cases[] = {
        {"scalar", {kScalar, kScalar}, {kScalar, kScalar}, {kScalar, kScalar}},
        {"table", {kTable, kTable}, {kTable, kTable}, {kTable, kTable}},
        {"sse2", {kSse2, kSse2}, {kSse2, kSse2}, {kSse2, kSse2}},
        {"avx2", {kAvx2, kAvx2}, {kAvx2, kAvx2}, {kSse2, kSse2}},
        {"avx512", {kAvx512, kAvx512}, {kAvx2, kAvx2}, {kSse2, kSse2}},
        {nullptr, {kTable, kAvx2}, {kTable, kAvx2}, {kTable, kSse2}},
        {"", {kTable, kAvx2}, {kTable, kAvx2}, {kTable, kSse2}},
        {"AVX2", {kTable, kAvx2}, {kTable, kAvx2}, {kTable, kSse2}},
        {"avx2 ", {kTable, kAvx2}, {kTable, kAvx2}, {kTable, kSse2}},
        {"avx-512", {kTable, kAvx2}, {kTable, kAvx2}, {kTable, kSse2}},
        {"neon", {kTable, kTable}, {kTable, kTable}, {kTable, kTable}},
    };
    for (const auto& c : cases) {
        const char* shown = c.name == nullptr ? "(unset)" : c.name;
        const PixelKernelChoice all =
            ChoosePixelKernels(c.name, ProcessorFeatures{true, true, false, true});
        const PixelKernelChoice with =
            ChoosePixelKernels(c.name, ProcessorFeatures{true, true, false});
        const PixelKernelChoice without =
            ChoosePixelKernels(c.name, ProcessorFeatures{false, true, false});
        EXPECT_EQ(all.small, c.withAvx512.small) << shown;
        EXPECT_EQ(all.large, c.withAvx512.large) << shown;
        EXPECT_EQ(with.small, c.withAvx2.small) << shown;
        EXPECT_EQ(with.large, c.withAvx2.large) << shown;
        EXPECT_EQ(without.small, c.withoutAvx2.small) << shown;
        EXPECT_EQ(without.large, c.withoutAvx2.large) << shown;
    }
}

// The same on ARM processors with and without NEON (32-bit ones may lack
// it): NEON, or the table where it is missing; the x86 names give way to the
// table.
TEST(ChoosePixelKernelsTest, NeonWhereTheProcessorHasItAndTheTableOtherwise) {
    if (!PixelKernelRuns(PixelKernel::kNeon, ProcessorFeatures{false, false, true})) {
        GTEST_SKIP() << "no NEON kernel in this build";
    }
    constexpr PixelKernel kScalar = PixelKernel::kScalar;
    constexpr PixelKernel kTable = PixelKernel::kTable;
    constexpr PixelKernel kNeon = PixelKernel::kNeon;
    const struct {
        const char* name;
        PixelKernelChoice withNeon;
        PixelKernelChoice withoutNeon;
    } cases[] = {
        {"scalar", {kScalar, kScalar}, {kScalar, kScalar}},
        {"table", {kTable, kTable}, {kTable, kTable}},
        {"neon", {kNeon, kNeon}, {kTable, kTable}},
        {"sse2", {kTable, kTable}, {kTable, kTable}},
        {"avx2", {kTable, kTable}, {kTable, kTable}},
        {"avx512", {kTable, kTable}, {kTable, kTable}},
        {nullptr, {kTable, kNeon}, {kTable, kTable}},
        {"NEON", {kTable, kNeon}, {kTable, kTable}},
    };
    for (const auto& c : cases) {
        const char* shown = c.name == nullptr ? "(unset)" : c.name;
        const PixelKernelChoice with =
            ChoosePixelKernels(c.name, ProcessorFeatures{false, false, true});
        const PixelKernelChoice without =
            ChoosePixelKernels(c.name, ProcessorFeatures{false, false, false});
        EXPECT_EQ(with.small, c.withNeon.small) << shown;
        EXPECT_EQ(with.large, c.withNeon.large) << shown;
        EXPECT_EQ(without.small, c.withoutNeon.small) << shown;
        EXPECT_EQ(without.large, c.withoutNeon.large) << shown;
    }
}

TEST(ChoosePixelKernelsTest, SmallImagesEndBelowTheSimdSize) {
    const PixelKernelChoice choice = {PixelKernel::kTable, PixelKernel::kSse2};
    EXPECT_EQ(KernelForImage(choice, 3), PixelKernel::kTable);
    EXPECT_EQ(KernelForImage(choice, kSimdMinBytes - 1), PixelKernel::kTable);
    EXPECT_EQ(KernelForImage(choice, kSimdMinBytes), PixelKernel::kSse2);
    EXPECT_EQ(KernelForImage(choice, std::int64_t{3} * 100000 * 100000), PixelKernel::kSse2);
}

TEST(PixelKernelNamesTest, TheTableNamesEveryKernelOnce) {
    for (const PixelKernelEntry& entry : kPixelKernelNames) {
        PixelKernel named = PixelKernel::kScalar;
        ASSERT_TRUE(PixelKernelNamed(entry.name, &named)) << entry.name;
        EXPECT_EQ(named, entry.kernel) << entry.name;
        EXPECT_STREQ(PixelKernelName(entry.kernel), entry.name);
    }
    PixelKernel untouched = PixelKernel::kTable;
    EXPECT_FALSE(PixelKernelNamed(nullptr, &untouched));
    EXPECT_FALSE(PixelKernelNamed("Table", &untouched));
    EXPECT_EQ(untouched, PixelKernel::kTable);
}

// ConvertPixels runs the kernel it is given, so a choice holds only kernels
// that run: for every name of the table, an unknown name and none, on
// processors with and without AVX-512, AVX2 or NEON, in every build.
TEST(ChoosePixelKernelsTest, ChoosesOnlyKernelsThatRun) {
    std::vector<const char*> names = {nullptr, "mmx"};
    for (const PixelKernelEntry& entry : kPixelKernelNames) {
        names.push_back(entry.name);
    }
    for (const ProcessorFeatures processor :
         {ProcessorFeatures{true, true, false, true}, ProcessorFeatures{true, true, false},
          ProcessorFeatures{false, true, false},
          ProcessorFeatures{false, false, false}, ProcessorFeatures{false, false, true}}) {
        for (const char* name : names) {
            const PixelKernelChoice choice = ChoosePixelKernels(name, processor);
            SCOPED_TRACE(testing::Message()
                         << (name == nullptr ? "(unset)" : name) << ", avx512 "
                         << processor.avx512 << ", avx2 " << processor.avx2 << ", neon "
                         << processor.neon);
            EXPECT_TRUE(PixelKernelRuns(choice.small, processor));
            EXPECT_TRUE(PixelKernelRuns(choice.large, processor));
        }
    }
}

TEST(LoadTimeTest, TheProcessorWasAskedAtLoadTime) {
    EXPECT_EQ(kLoadTime.processor.avx2, QueryProcessorFeatures().avx2);
    EXPECT_EQ(kLoadTime.processor.ssse3, QueryProcessorFeatures().ssse3);
    EXPECT_EQ(kLoadTime.processor.neon, QueryProcessorFeatures().neon);
    EXPECT_EQ(kLoadTime.processor.avx512, QueryProcessorFeatures().avx512);
}

// Every 64-bit ARM processor has NEON, so larger images always take it there.
TEST(LoadTimeTest, SixtyFourBitArmConvertsWithNeon) {
#if defined(__aarch64__)
    EXPECT_TRUE(kLoadTime.processor.neon);
    EXPECT_EQ(ChoosePixelKernels(nullptr, kLoadTime.processor).large, PixelKernel::kNeon);
#else
    GTEST_SKIP() << "not 64-bit ARM";
#endif
}

}  // namespace
}  // namespace mirrowen
