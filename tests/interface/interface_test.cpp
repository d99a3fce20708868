// SPDX-License-Identifier: MIT
// The public interface as a host sees it: through the shared library.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "color/blackbody_gains.h"
#include "mirrowen.h"

// Exercises the exported functions through the shared library, from signatures and null arguments
// to converted pixels. The last test takes its gains from SettingToGains and recomputes each
// converted byte, so library and colour model must agree exactly, truncation included. The
// function declared here returns 0 on success and needs C linkage because its definition is
// compiled as C.
extern "C" int mirrowen_header_compiles_as_c(void);

namespace {

TEST(InterfaceTest, HeaderIsUsableFromC) {
    EXPECT_EQ(mirrowen_header_compiles_as_c(), 0);
}

TEST(InterfaceTest, SignatureIsThePublishedOne) {
    using Expected = std::int32_t(MIRROWEN_CALL*)(const BmpBuffer*, RgbTriple*, std::int32_t);
    // The initialisation is the real check: a different return or parameter type would not
    // compile.
    Expected fn = &BmpBufferConvert;
    EXPECT_NE(fn, nullptr);
    using ExpectedSettings = std::int32_t(MIRROWEN_CALL*)(RgbTriple*, std::int32_t*);
    ExpectedSettings settings = &GetTemperFollowValue;
    EXPECT_NE(settings, nullptr);
    using ExpectedFile = std::int32_t(MIRROWEN_CALL*)(const char*, const char*, RgbTriple*,
                                                      std::int32_t);
    ExpectedFile file = &BmpPathConvert;
    EXPECT_NE(file, nullptr);
}

TEST(InterfaceTest, NullArgumentsAreRefusedThroughTheSharedLibrary) {
    // Starts away from 5000, so the check below proves that the default is written even when the
    // other pointer is null.
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(nullptr, &cct), -1);
    EXPECT_EQ(cct, 5000);
    RgbTriple factors = {0, 0, 0};
    EXPECT_EQ(BmpPathConvert(nullptr, nullptr, &factors, 0), -1);
    // A refused call leaves the zeros alone, whereas the successful conversion in the next test
    // replaces a zero red factor with 1.0.
    EXPECT_EQ(factors.red, 0.0);
}

TEST(InterfaceTest, ConvertsThroughTheSharedLibrary) {
    // A 24-bit pixel takes three bytes, blue first; the fourth pads the row to four bytes and must
    // stay 7.
    std::uint8_t pixels[4] = {255, 255, 255, 7};
    BmpBuffer image = {1, 1, 24, pixels};
    RgbTriple factors = {0, 0, 0};
    ASSERT_EQ(BmpBufferConvert(&image, &factors, 5000), 0);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 245);
    EXPECT_EQ(pixels[2], 249);
    EXPECT_EQ(pixels[3], 7);
    EXPECT_EQ(factors.red, 1.0);
}

// The shipped library applies exactly the colour model's gains, the ones the
// command prints: every byte value of every channel, as trunc(gain x factor x
// value), at settings across the model's range.
TEST(InterfaceTest, SharedLibraryAppliesTheModelGains) {
    const std::int32_t settings[] = {0,     1,    -1,    1834,  5000, 8000, 11111, 20000,
                                     -13000, std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::min()};
    const RgbTriple factorTriples[] = {{1.0, 1.0, 1.0}, {0.9, 0.8, 0.7}, {0.35, 0.58, 1.0}};
    for (const std::int32_t cct : settings) {
        RgbTriple gains;
        ASSERT_EQ(mirrowen::SettingToGains(cct, &gains), 0) << cct;
        for (const RgbTriple& f : factorTriples) {
            // 256 pixels (one row) whose three bytes all hold the pixel's index.
            std::vector<std::uint8_t> pixels(256 * 3);
            for (int i = 0; i < 256; ++i) {
                pixels[3 * i] = pixels[3 * i + 1] = pixels[3 * i + 2] = static_cast<std::uint8_t>(i);
            }
            BmpBuffer image = {256, 1, 24, pixels.data()};
            RgbTriple factors = f;
            ASSERT_EQ(BmpBufferConvert(&image, &factors, cct), 0);
            for (int i = 0; i < 256; ++i) {
                const auto expect = [i](double gain, double factor) {
                    // Gain and factor are multiplied first because floating-point rounding depends
                    // on the order; the cast then drops the fraction: gain 1.0, factor 0.9 and
                    // value 255 give 229.5, hence 229.
                    return static_cast<int>((gain * factor) * i);
                };
                ASSERT_EQ(pixels[3 * i], expect(gains.blue, f.blue)) << cct << " blue " << i;
                ASSERT_EQ(pixels[3 * i + 1], expect(gains.green, f.green)) << cct << " green " << i;
                ASSERT_EQ(pixels[3 * i + 2], expect(gains.red, f.red)) << cct << " red " << i;
            }
        }
    }
}

}  // namespace
