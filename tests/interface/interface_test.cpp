// SPDX-License-Identifier: MIT
// The public interface as a host sees it: through the shared library.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "mirrowen.h"

extern "C" int mirrowen_header_compiles_as_c(void);

namespace {

TEST(InterfaceTest, HeaderIsUsableFromC) {
    EXPECT_EQ(mirrowen_header_compiles_as_c(), 0);
}

TEST(InterfaceTest, SignatureIsThePublishedOne) {
    using Expected = std::int32_t(MIRROWEN_CALL*)(const BmpBuffer*, RgbTriple*, std::int32_t);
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
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(nullptr, &cct), -1);
    EXPECT_EQ(cct, 5000);
    RgbTriple factors = {0, 0, 0};
    EXPECT_EQ(BmpPathConvert(nullptr, nullptr, &factors, 0), -1);
    EXPECT_EQ(factors.red, 0.0);
}

TEST(InterfaceTest, ConvertsThroughTheSharedLibrary) {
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

}  // namespace
