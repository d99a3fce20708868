// SPDX-License-Identifier: MIT
// Bitmaps of every form that tools write (bitmap_form_cases.h), converted
// into bitmaps of their own form from files and through pipes: the bytes
// the library's 24-bit path gives their colours, every other byte kept.
// RLE data that reaches exactly to the image's edges, decoded.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "bitmap_form_cases.h"
#include "chart_files.h"
#include "cli/formats/bitmap/bitmap_codec.h"
#include "cli/formats/core/byte_source.h"
#include "cli/formats/core/pixel_band.h"

namespace {

using mirrowen_test::FormCase;

class BitmapFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(BitmapFormTest, ConvertsItsColoursAndKeepsTheRest) {
    const FormCase& c = GetParam();
    ScratchDirectory dir;
    const Bytes bitmap = mirrowen_test::Bitmap(c.width, c.height, c.form);
    const std::string source = dir.File("source.bmp");
    mirrowen_test::WriteBytes(source, bitmap);
    const Bytes expected = mirrowen_test::ExpectedSameForm(bitmap, c, dir);
    ASSERT_NE(expected, bitmap) << "the colours change";
    const mirrowen_cli::Arguments settings = {"--cct", "5000", "--factors", "0.9,0.95,1"};
    mirrowen_cli::Arguments args = {"convert", "-q", source, dir.File("out.bmp")};
    args.insert(args.end(), settings.begin(), settings.end());
    std::string err;
    ASSERT_EQ(RunCommand(args, nullptr, &err), 0) << err;
    EXPECT_EQ(FileBytes(dir.File("out.bmp")), expected);

    // Through a pipe, read front to back: the same bytes.
    std::istringstream in(std::string(bitmap.begin(), bitmap.end()));
    std::ostringstream out;
    std::ostringstream errors;
    mirrowen_cli::Arguments piped = {"convert", "-q", "-", "-"};
    piped.insert(piped.end(), settings.begin(), settings.end());
    ASSERT_EQ(mirrowen_cli::RunMirrowen(piped, mirrowen_cli::Console{in, out, errors, false}), 0)
        << errors.str();
    const std::string written = out.str();
    EXPECT_EQ(Bytes(written.begin(), written.end()), expected);
}

// At setting 0 with factors 1, every byte stays: widening and narrowing give
// every value back, and nothing else is touched.
TEST_P(BitmapFormTest, KeepsEveryByteAtTheIdentity) {
    const FormCase& c = GetParam();
    ScratchDirectory dir;
    const Bytes bitmap = mirrowen_test::Bitmap(c.width, c.height, c.form);
    mirrowen_test::WriteBytes(dir.File("source.bmp"), bitmap);
    std::string err;
    ASSERT_EQ(RunCommand({"convert", "-q", dir.File("source.bmp"), dir.File("out.bmp"), "--cct",
                          "0", "--factors", "1,1,1"},
                         nullptr, &err),
              0)
        << err;
    EXPECT_EQ(FileBytes(dir.File("out.bmp")), bitmap);
}

INSTANTIATE_TEST_SUITE_P(Forms, BitmapFormTest, ::testing::ValuesIn(mirrowen_test::FormCases()),
                         [](const ::testing::TestParamInfo<FormCase>& p) { return p.param.name; });

// RLE data at the edges of a 4 x 2 image, and the palette indices it gives,
// bottom row first.
struct RleCase {
    const char* name;
    std::uint32_t compression;  // 1 RLE8, 2 RLE4
    Bytes codes;
    Bytes indices;
};

void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }

class RleEdgeTest : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleEdgeTest, DecodesToTheEdgeAndNoFurther) {
    const RleCase& c = GetParam();
    const Bytes file = mirrowen_test::RleBitmap(c.compression, 4, 2, c.codes);
    mirrowen_cli::MemorySource source(file.data(), file.size());
    const std::unique_ptr<mirrowen_cli::ImageDecoder> decoder =
        mirrowen_cli::kBitmapCodec.decoder(source, {});
    mirrowen_cli::ImageInfo info;
    std::string refusal;
    ASSERT_TRUE(decoder->Start(&info, &refusal)) << refusal;
    mirrowen_cli::PixelBand band(info.width, false, 2);
    ASSERT_TRUE(decoder->ReadRows(&band, &refusal)) << refusal;
    ASSERT_TRUE(decoder->Finish(&info, &refusal)) << refusal;
    ASSERT_EQ(band.rows(), 2u);
    const std::size_t palette = 14 + 40;  // after the 40-byte header
    for (std::size_t i = 0; i < c.indices.size(); ++i) {
        const std::uint8_t* pixel = band.bgr(i / 4) + 3 * (i % 4);
        const std::size_t entry = palette + 4 * std::size_t{c.indices[i]};
        EXPECT_EQ(Bytes(pixel, pixel + 3), Bytes(&file[entry], &file[entry] + 3)) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RleEdgeTest,
    ::testing::Values(
        RleCase{"rle8_absolute_run_to_the_row_end",
                1,
                {0, 4, 1, 2, 3, 4, 0, 0, 0, 3, 5, 6, 7, 0, 1, 8, 0, 1},
                {1, 2, 3, 4, 5, 6, 7, 8}},
        RleCase{"rle4_absolute_runs_to_the_row_end",
                2,
                {0, 3, 0x12, 0x30, 1, 0x40, 0, 0, 0, 4, 0x56, 0x78, 0, 1},
                {1, 2, 3, 4, 5, 6, 7, 8}},
        RleCase{"move_to_the_row_end", 1, {2, 9, 0, 2, 2, 0, 0, 0, 4, 5, 0, 1},
                {9, 9, 0, 0, 5, 5, 5, 5}},
        RleCase{"move_up_to_the_last_row", 1, {1, 9, 0, 2, 2, 1, 1, 7, 0, 1},
                {9, 0, 0, 0, 0, 0, 0, 7}},
        // A run of one index past the row's end loses nothing but its count.
        RleCase{"run_past_the_row_end_cut_off", 1, {6, 3, 0, 0, 4, 4, 0, 1},
                {3, 3, 3, 3, 4, 4, 4, 4}}),
    [](const ::testing::TestParamInfo<RleCase>& p) { return p.param.name; });

}  // namespace
