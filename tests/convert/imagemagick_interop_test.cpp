// SPDX-License-Identifier: MIT
// Interoperation with a common image tool: ImageMagick's convert writes a
// bitmap in one of its forms, the library converts it through the shared
// library, and convert reads the result back with the expected pixels; a
// form that the library does not convert is refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "mirrowen.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

#ifndef MIRROWEN_CONVERT_TOOL
#error "MIRROWEN_CONVERT_TOOL names ImageMagick's convert"
#endif

namespace {

using mirrowen_test::Bytes;

constexpr std::int32_t kHeight = 3;

// The test picture's red, green and blue at (x, y), all distinct.
Bytes PixelAt(std::int32_t x, std::int32_t y) {
    return {static_cast<std::uint8_t>(x * 50 + 5), static_cast<std::uint8_t>(y * 80 + 3),
            static_cast<std::uint8_t>(255 - x * 30 - y)};
}

// Runs convert with `arguments`; true when it succeeded.
bool RunConvert(const std::string& arguments) {
    const std::string command = std::string("'") + MIRROWEN_CONVERT_TOOL + "' " + arguments;
    return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& path) {
    EXPECT_EQ(path.find('\''), std::string::npos);
    return "'" + path + "'";
}

std::uint32_t Le(const Bytes& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

// A form of bitmap file that convert writes, and what the library makes of it.
struct ToolForm {
    const char* name;
    const char* output;  // convert's options and output format before the path
    std::uint32_t headerSize;
    std::uint32_t bitsPerPixel;
    bool converted;
};

struct InteropCase {
    ToolForm form;
    std::int32_t width;
    // Bytes after the rows that the file's size counts, as some writers add.
    std::uint32_t padding = 0;
};

void PrintTo(const InteropCase& c, std::ostream* os) { *os << c.form.name << "_" << c.width; }

class ImageMagickInteropTest : public ::testing::TestWithParam<InteropCase> {};

TEST_P(ImageMagickInteropTest, ConvertReadsBackTheConvertedPixels) {
    const ToolForm& form = GetParam().form;
    const std::int32_t width = GetParam().width;
    mirrowen_test::ScratchDirectory dir;
    const std::string picture = dir.File("picture.ppm");
    const std::string source = dir.File("source.bmp");
    const std::string converted = dir.File("converted.bmp");
    const std::string readBack = dir.File("read-back.rgb");

    // A binary PPM, top row first, red-green-blue.
    const std::string ppmHeader = "P6\n" + std::to_string(width) + " " + std::to_string(kHeight) + "\n255\n";
    Bytes ppm(ppmHeader.begin(), ppmHeader.end());
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const Bytes rgb = PixelAt(x, y);
            ppm.insert(ppm.end(), rgb.begin(), rgb.end());
        }
    }
    mirrowen_test::WriteBytes(picture, ppm);
    ASSERT_TRUE(RunConvert(Quoted(picture) + " " + form.output + Quoted(source)));

    // The tool wrote the form expected of it: its header size and depth,
    // bottom-up rows right after the headers.
    const Bytes bitmap = mirrowen_test::ReadBytes(source).value_or(Bytes{});
    const std::uint32_t headers = 14 + form.headerSize;
    const std::uint32_t rowBytes = (form.bitsPerPixel * width + 31) / 32 * 4;
    ASSERT_EQ(bitmap.size(), headers + rowBytes * kHeight);
    EXPECT_EQ(Le(bitmap, 10, 4), headers);
    EXPECT_EQ(Le(bitmap, 14, 4), form.headerSize);
    EXPECT_EQ(Le(bitmap, 18, 4), static_cast<std::uint32_t>(width));
    EXPECT_EQ(Le(bitmap, 22, 4), static_cast<std::uint32_t>(kHeight));
    EXPECT_EQ(Le(bitmap, 28, 2), form.bitsPerPixel);

    const std::uint32_t padding = GetParam().padding;
    if (padding > 0) {
        // Padded after its rows, the size counting it: still read by convert.
        mirrowen_test::WriteBytes(source, mirrowen_test::Padded(bitmap, padding));
        ASSERT_TRUE(RunConvert(Quoted(source) + " -depth 8 rgb:" + Quoted(readBack)));
    }
    const Bytes input = mirrowen_test::ReadBytes(source).value_or(Bytes{});

    RgbTriple factors = {0.5, 0.75, 0.25};
    const std::int32_t result = BmpPathConvert(source.c_str(), converted.c_str(), &factors, 0);
    if (!form.converted) {
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(std::filesystem::exists(converted));
        EXPECT_EQ(mirrowen_test::ReadBytes(source), input);
        return;
    }
    ASSERT_EQ(result, 0);
    // Every byte after the rows stays, and the size in the header is the
    // file's.
    const Bytes output = mirrowen_test::ReadBytes(converted).value_or(Bytes{});
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(Le(output, 2, 4), output.size());
    EXPECT_TRUE(std::equal(output.end() - padding, output.end(), input.end() - padding));

    ASSERT_TRUE(RunConvert(Quoted(converted) + " -depth 8 rgb:" + Quoted(readBack)));
    const Bytes rgb = mirrowen_test::ReadBytes(readBack).value_or(Bytes{});
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(3 * width * kHeight));
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const Bytes in = PixelAt(x, y);
            const std::size_t at = 3 * static_cast<std::size_t>(y * width + x);
            EXPECT_EQ(rgb[at + 0], static_cast<std::uint8_t>(0.5 * in[0])) << x << "," << y;
            EXPECT_EQ(rgb[at + 1], static_cast<std::uint8_t>(0.75 * in[1])) << x << "," << y;
            EXPECT_EQ(rgb[at + 2], static_cast<std::uint8_t>(0.25 * in[2])) << x << "," << y;
        }
    }
}

// Its default form (a 124-byte header), the old 40-byte form, and a 32-bit
// bitmap with alpha; each with an unpadded width and a padded one, and with
// two bytes after its rows.
const ToolForm kForms[] = {
    {"default_v5", "-type TrueColor ", 124, 24, true},
    {"bmp3", "-type TrueColor BMP3:", 40, 24, true},
    {"with_alpha_32_bits", "-alpha on ", 124, 32, false},
};

std::vector<InteropCase> Cases() {
    std::vector<InteropCase> cases;
    for (const ToolForm& form : kForms) {
        for (std::int32_t width : {4, 5}) {
            cases.push_back({form, width});
        }
        cases.push_back({form, 5, 2});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Forms, ImageMagickInteropTest, ::testing::ValuesIn(Cases()),
                         [](const auto& testCase) {
                             const InteropCase& c = testCase.param;
                             return std::string(c.form.name) + "_width_" +
                                    std::to_string(c.width) +
                                    (c.padding > 0 ? "_padded" : "");
                         });

}  // namespace
