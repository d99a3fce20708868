// SPDX-License-Identifier: MIT
// Every pixel kernel against the scalar one, which defines the bytes.
#include "convert/kernels/kernel_dispatch.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "color/blackbody_gains.h"
#include "convert/kernels/scalar_kernel.h"

namespace mirrowen {

// Parameterised tests print the kernel by name.
void PrintTo(PixelKernel kernel, std::ostream* os) {
    switch (kernel) {
        case PixelKernel::kScalar: *os << "scalar"; return;
        case PixelKernel::kTable: *os << "table"; return;
        case PixelKernel::kSse2: *os << "sse2"; return;
        case PixelKernel::kAvx2: *os << "avx2"; return;
    }
}

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Name(PixelKernel kernel) {
    std::ostringstream os;
    PrintTo(kernel, &os);
    return os.str();
}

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

class KernelTest : public ::testing::TestWithParam<PixelKernel> {
protected:
    void SetUp() override {
        if (!PixelKernelAvailable(GetParam())) {
            GTEST_SKIP() << Name(GetParam()) << " is not available here";
        }
    }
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
        ConvertPixels(GetParam(), channel, 256, 1, 3 * 256, actual.data(), actual.data());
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
// corrections (0.7 times 90 rounds down to 62.99..., times 100 up to exactly
// 70); and ones they hand to the table (too many such byte values).
const ChannelFactors kFitting = {0.75, 0.5, 0.9137};
const ChannelFactors kCorrected = {0.7, 0.58, 0.9137};
const ChannelFactors kUnfitting = {std::nextafter(0.4, 0.0), 0.5, 0.9137};

TEST_P(KernelTest, EveryGeometryInPlaceAndOutOfPlace) {
    for (const ChannelFactors& channel : {kFitting, kCorrected, kUnfitting}) {
        for (const Geometry& g : ManyGeometries()) {
            SCOPED_TRACE(testing::Message() << "width " << g.width << " height " << g.height
                                            << " stride " << g.stride << " offset " << g.offset
                                            << " blue " << channel.blue);
            // In place: the padding and the bytes before the image stay.
            Bytes expected = Memory(g, 7);
            ConvertPixelsScalar(channel, g.width, g.height, g.stride, expected.data() + g.offset,
                                expected.data() + g.offset);
            Bytes actual = Memory(g, 7);
            ConvertPixels(GetParam(), channel, g.width, g.height, g.stride,
                          actual.data() + g.offset, actual.data() + g.offset);
            ASSERT_EQ(actual, expected);

            // Into a separate buffer: the source stays, the destination's
            // padding keeps what it held.
            const Bytes source = Memory(g, 7);
            Bytes expectedOut = Memory(g, 99);
            ConvertPixelsScalar(channel, g.width, g.height, g.stride, source.data() + g.offset,
                                expectedOut.data() + g.offset);
            Bytes out = Memory(g, 99);
            ConvertPixels(GetParam(), channel, g.width, g.height, g.stride,
                          source.data() + g.offset, out.data() + g.offset);
            ASSERT_EQ(out, expectedOut);
            ASSERT_EQ(source, Memory(g, 7));
        }
    }
}

TEST_P(KernelTest, RunsForFittingFactorsAndGivesWayToTheTableOtherwise) {
    Bytes pixels = EveryByteValue();
    EXPECT_EQ(ConvertPixels(GetParam(), kFitting, 256, 1, 768, pixels.data(), pixels.data()),
              GetParam());
    EXPECT_EQ(ConvertPixels(GetParam(), kCorrected, 256, 1, 768, pixels.data(), pixels.data()),
              GetParam());
    const bool simd = GetParam() == PixelKernel::kSse2 || GetParam() == PixelKernel::kAvx2;
    EXPECT_EQ(ConvertPixels(GetParam(), kUnfitting, 256, 1, 768, pixels.data(), pixels.data()),
              simd ? PixelKernel::kTable : GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest,
                         ::testing::Values(PixelKernel::kScalar, PixelKernel::kTable,
                                           PixelKernel::kSse2, PixelKernel::kAvx2),
                         [](const auto& kernel) { return Name(kernel.param); });

// Factors as settings texts give them, up to three decimals, all get a
// multiplier, so printing with them never leaves the fast kernels.
TEST(ChannelMultipliersTest, DecimalFactorsTakeTheSimdKernels) {
    if (!PixelKernelAvailable(PixelKernel::kSse2)) {
        GTEST_SKIP() << "no SIMD kernels here";
    }
    Bytes pixels = EveryByteValue();
    for (int k = 0; k <= 1000; ++k) {
        const double f = k / 1000.0;
        const ChannelFactors channel = {f, f, f};
        ASSERT_EQ(ConvertPixels(PixelKernel::kSse2, channel, 256, 1, 768, pixels.data(),
                                pixels.data()),
                  PixelKernel::kSse2)
            << f;
    }
}

// Nor do the settings' own gains.
TEST(ChannelMultipliersTest, SettingsGainsTakeTheSimdKernels) {
    if (!PixelKernelAvailable(PixelKernel::kSse2)) {
        GTEST_SKIP() << "no SIMD kernels here";
    }
    Bytes pixels = EveryByteValue();
    for (std::int32_t setting = -12000; setting <= 12000; setting += 7) {
        RgbTriple gains = {1, 1, 1};
        if (setting != 0) {
            ASSERT_EQ(TemperatureToGains(CctToTemperature(setting), &gains), 0);
        }
        const ChannelFactors channel = {gains.blue, gains.green, gains.red};
        ASSERT_EQ(ConvertPixels(PixelKernel::kSse2, channel, 256, 1, 768, pixels.data(),
                                pixels.data()),
                  PixelKernel::kSse2)
            << "setting " << setting;
    }
}

// Sets MIRROWEN_KERNEL for one test and puts back what was there.
class KernelVariable {
public:
    KernelVariable() {
        const char* before = std::getenv(kName);
        wasSet_ = before != nullptr;
        before_ = wasSet_ ? before : "";
    }
    ~KernelVariable() { Set(wasSet_ ? before_.c_str() : nullptr); }

    static void Set(const char* value) {
#if defined(_WIN32)
        _putenv_s(kName, value == nullptr ? "" : value);
#else
        if (value == nullptr) {
            unsetenv(kName);
        } else {
            setenv(kName, value, 1);
        }
#endif
    }

private:
    static constexpr const char* kName = "MIRROWEN_KERNEL";
    bool wasSet_;
    std::string before_;
};

TEST(PreferredPixelKernelTest, FollowsTheEnvironmentVariable) {
    KernelVariable restore;
    const std::int64_t small = 64 * 64 * 3;
    const std::int64_t page = std::int64_t{4960} * 7016 * 3;
    const bool x86 = PixelKernelAvailable(PixelKernel::kSse2);

    KernelVariable::Set("scalar");
    EXPECT_EQ(PreferredPixelKernel(page), PixelKernel::kScalar);
    KernelVariable::Set("table");
    EXPECT_EQ(PreferredPixelKernel(page), PixelKernel::kTable);
    KernelVariable::Set("sse2");
    EXPECT_EQ(PreferredPixelKernel(page), PixelKernel::kSse2);
    KernelVariable::Set("avx2");
    EXPECT_EQ(PreferredPixelKernel(small), PixelKernel::kAvx2);

    // Unset or unknown: AVX2 for large images, SSE2 for small ones on x86.
    for (const char* value : {static_cast<const char*>(nullptr), "", "AVX2", "neon", "avx2 "}) {
        KernelVariable::Set(value);
        EXPECT_EQ(PreferredPixelKernel(page), x86 ? PixelKernel::kAvx2 : PixelKernel::kTable)
            << (value == nullptr ? "unset" : value);
        EXPECT_EQ(PreferredPixelKernel(small), x86 ? PixelKernel::kSse2 : PixelKernel::kTable);
    }
}

TEST(ConvertPixelsTest, UnavailableKernelsGiveWayToTheNextOneDown) {
    Bytes pixels = EveryByteValue();
    const PixelKernel ran =
        ConvertPixels(PixelKernel::kAvx2, kFitting, 256, 1, 768, pixels.data(), pixels.data());
    if (PixelKernelAvailable(PixelKernel::kAvx2)) {
        EXPECT_EQ(ran, PixelKernel::kAvx2);
    } else if (PixelKernelAvailable(PixelKernel::kSse2)) {
        EXPECT_EQ(ran, PixelKernel::kSse2);
    } else {
        EXPECT_EQ(ran, PixelKernel::kTable);
    }
}

}  // namespace
}  // namespace mirrowen
