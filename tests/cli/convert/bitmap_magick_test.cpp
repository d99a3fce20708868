// SPDX-License-Identifier: MIT
// Bitmaps of every form, from the tests' own writer and from ImageMagick,
// converted into PNG files that ImageMagick reads back: each pixel has the
// colour that the library's 24-bit path gives it, and alpha stays. The
// bitmaps ImageMagick writes are also written back in their own form,
// every byte kept at setting 0, and padded after their pixels, read back
// by ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bitmap_form_cases.h"
#include "chart_files.h"
#include "cli/formats/codec_table.h"
#include "cli/formats/core/codec.h"
#include "image_magick.h"

namespace {

using mirrowen_test::FormCase;
using mirrowen_test::Magick;
using mirrowen_test::MagickSamples;
using mirrowen_test::Quoted;

bool WritesPng() { return mirrowen_cli::FindCodec(mirrowen_cli::ImageFormat::kPng) != nullptr; }

// `colours` (rows in file order) with the rows top-down.
Bytes TopDown(const Bytes& colours, std::int32_t width, bool topDown) {
    const std::size_t row = 3 * static_cast<std::size_t>(width);
    if (topDown || row == 0) {
        return colours;
    }
    Bytes flipped;
    for (std::size_t r = colours.size() / row; r > 0; --r) {
        const auto first = colours.begin() + static_cast<std::ptrdiff_t>((r - 1) * row);
        flipped.insert(flipped.end(), first, first + static_cast<std::ptrdiff_t>(row));
    }
    return flipped;
}

// RGB as ImageMagick reads it, from blue-green-red colours.
Bytes Rgb(const Bytes& bgr) {
    Bytes rgb = bgr;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        std::swap(rgb[i], rgb[i + 2]);
    }
    return rgb;
}

// Alpha of every pixel of a form with an alpha field, widened, top-down.
Bytes AlphaOf(const Bytes& file, const FormCase& c) {
    const mirrowen_test::BitmapForm& form = c.form;
    const mirrowen_test::FieldBits field = mirrowen_test::BitsOf(mirrowen_test::MasksOf(form)[3]);
    const int bytes = form.bitsPerPixel / 8;
    Bytes alpha;
    for (std::int64_t r = 0; r < c.height; ++r) {
        const std::int64_t y = form.topDown ? r : c.height - 1 - r;
        for (std::int64_t x = 0; x < c.width; ++x) {
            const std::size_t at = mirrowen_test::PixelOffset(form) +
                                   static_cast<std::size_t>(
                                       y * mirrowen_test::FormRowBytes(form, c.width) + x * bytes);
            alpha.push_back(
                mirrowen_test::Widened(mirrowen_test::PixelValue(file, at, bytes), field));
        }
    }
    return alpha;
}

// `file` converted to PNG must hold `colours` (blue-green-red, rows in
// file order) converted by the 24-bit path, and `alpha` when given.
void ExpectPng(const ScratchDirectory& dir, const std::string& file, const FormCase& c,
               const Bytes& colours, const Bytes& alpha) {
    std::string err;
    ASSERT_EQ(RunCommand({"convert", "-q", file, dir.File("out.png"), "--cct", "5000",
                          "--factors", "0.9,0.95,1"},
                         nullptr, &err),
              0)
        << err;
    const Bytes converted = mirrowen_test::ConvertedColours(colours, c.width, dir);
    EXPECT_EQ(MagickSamples(dir.File("out.png"), "rgb", dir.File("g")),
              Rgb(TopDown(converted, c.width, c.form.topDown)));
    if (!alpha.empty()) {
        EXPECT_EQ(MagickSamples(dir.File("out.png"), "a", dir.File("ga")), alpha);
    }
}

class BitmapFormPngTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(BitmapFormPngTest, GivesTheColoursOfThe24BitPath) {
    if (!WritesPng()) {
        GTEST_SKIP() << "this build writes no PNG files";
    }
    const FormCase& c = GetParam();
    ScratchDirectory dir;
    const Bytes bitmap = mirrowen_test::Bitmap(c.width, c.height, c.form);
    const std::string source = dir.File("source.bmp");
    mirrowen_test::WriteBytes(source, bitmap);
    const Bytes colours = mirrowen_test::PixelColours(bitmap, c);
    const bool fullPalette =
        c.form.bitsPerPixel > 8 || c.form.paletteEntries == 1u << c.form.bitsPerPixel;
    // ImageMagick reads the same colours from the tests' own file (it reads
    // no alpha bit fields after a 40-byte header).
    if (c.form.bitsPerPixel != 16 && fullPalette && c.form.compression != 6) {
        EXPECT_EQ(MagickSamples(source, "rgb", dir.File("s")),
                  Rgb(TopDown(colours, c.width, c.form.topDown)));
    }
    const bool alpha = c.form.compression >= 3 && c.form.masks[3] != 0;
    ExpectPng(dir, source, c, colours, alpha ? AlphaOf(bitmap, c) : Bytes{});
}

INSTANTIATE_TEST_SUITE_P(Forms, BitmapFormPngTest, ::testing::ValuesIn(mirrowen_test::FormCases()),
                         [](const ::testing::TestParamInfo<FormCase>& p) { return p.param.name; });

struct Written {
    const char* name;
    std::string options;  // ImageMagick's, before the output
    bool alpha;
};

void PrintTo(const Written& c, std::ostream* os) { *os << c.name; }

class MagickBitmapTest : public ::testing::TestWithParam<Written> {};

// The form of a bitmap that ImageMagick wrote, from its header.
FormCase FormOf(const Bytes& file) {
    auto u32 = [&file](std::size_t at) {
        return static_cast<std::uint32_t>(mirrowen_test::PixelValue(file, at, 4));
    };
    FormCase c{"magick", {}, static_cast<std::int32_t>(u32(18)),
               static_cast<std::int32_t>(u32(22))};
    c.form.headerSize = u32(14);
    c.form.bitsPerPixel = static_cast<std::uint16_t>(mirrowen_test::PixelValue(file, 28, 2));
    c.form.compression = u32(30);
    c.form.topDown = c.height < 0;
    c.height = c.height < 0 ? -c.height : c.height;
    if (c.form.headerSize >= 56) {
        c.form.masks = {u32(54), u32(58), u32(62), u32(66)};
    }
    const std::uint32_t entries = u32(46);
    c.form.paletteEntries =
        c.form.bitsPerPixel <= 8 ? (entries != 0 ? entries : 1u << c.form.bitsPerPixel) : 0;
    EXPECT_EQ(mirrowen_test::PixelOffset(c.form), u32(10)) << "the pixels follow the palette";
    return c;
}

TEST_P(MagickBitmapTest, ConvertsWhatImageMagickWrites) {
    if (!WritesPng()) {
        GTEST_SKIP() << "this build writes no PNG files";
    }
    const Written& w = GetParam();
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.bmp")}), 0);
    const std::string source = dir.File("source.bmp");
    // A part of the chart with all its kinds of patch, small enough for
    // valgrind's runs.
    ASSERT_TRUE(Magick(Quoted(dir.File("chart.bmp")) + " -crop 120x80+200+120 +repage " +
                       w.options + Quoted(source)));
    const Bytes bitmap = FileBytes(source);
    const FormCase c = FormOf(bitmap);
    // The colours: ImageMagick's own where they are exact, widened from the
    // 16-bit fields as the command widens them.
    Bytes colours;
    if (c.form.bitsPerPixel == 16) {
        colours = mirrowen_test::PixelColours(bitmap, c);
    } else {
        const Bytes rgb = MagickSamples(source, "rgb", dir.File("s"));
        colours = TopDown(Rgb(rgb), c.width, c.form.topDown);
    }
    // Alpha widened from its field as the colours are (ImageMagick reads a
    // 4-bit alpha v as v << 4).
    ExpectPng(dir, source, c, colours, w.alpha ? AlphaOf(bitmap, c) : Bytes{});
    // In its own form at setting 0, every byte stays.
    std::string err;
    ASSERT_EQ(RunCommand({"convert", "-q", source, dir.File("same.bmp"), "--cct", "0"}, nullptr,
                         &err),
              0)
        << err;
    EXPECT_EQ(FileBytes(dir.File("same.bmp")), bitmap);

    // Padded after its pixels, the file's size counting the padding, as
    // some writers pad: converted in its own form, the padding stays and
    // the size is the output's, so ImageMagick reads it, with the colours
    // of the file converted without the padding.
    const Bytes padded = mirrowen_test::Padded(bitmap, 2);
    mirrowen_test::WriteBytes(dir.File("padded.bmp"), padded);
    for (const char* name : {"source.bmp", "padded.bmp"}) {
        ASSERT_EQ(RunCommand({"convert", "-q", dir.File(name), dir.File(std::string("out-") + name),
                              "--cct", "5000", "--factors", "0.9,0.95,1"},
                             nullptr, &err),
                  0)
            << err;
    }
    const Bytes written = FileBytes(dir.File("out-padded.bmp"));
    ASSERT_EQ(written.size(), padded.size());
    EXPECT_EQ(mirrowen_test::PixelValue(written, 2, 4), written.size());
    EXPECT_TRUE(std::equal(written.end() - 2, written.end(), padded.end() - 2));
    const Bytes read = MagickSamples(dir.File("out-padded.bmp"), "rgb", dir.File("p"));
    EXPECT_FALSE(read.empty()) << "ImageMagick reads the padded output";
    EXPECT_EQ(read, MagickSamples(dir.File("out-source.bmp"), "rgb", dir.File("u")));
}

const std::string kAlpha = "-alpha set -channel A -fx 'i/w' +channel ";

INSTANTIATE_TEST_SUITE_P(
    Forms, MagickBitmapTest,
    ::testing::Values(
        Written{"bmp3_24_bits", "-type TrueColor BMP3:", false},
        Written{"v5_24_bits", "-type TrueColor BMP:", false},
        Written{"bgra_32_bits", kAlpha + "BMP:", true},
        Written{"palette_8_bits", "-colors 200 -type Palette -compress None BMP3:", false},
        Written{"rle8", "-colors 200 -compress RLE BMP3:", false},
        Written{"palette_4_bits", "-colors 16 -type Palette BMP:", false},
        Written{"bilevel", "-monochrome BMP:", false},
        Written{"rgb565", "-define bmp:subtype=RGB565 BMP:", false},
        Written{"rgb555", "-define bmp:subtype=RGB555 BMP:", false},
        Written{"argb1555", kAlpha + "-define bmp:subtype=ARGB1555 BMP:", true},
        Written{"argb4444", kAlpha + "-define bmp:subtype=ARGB4444 BMP:", true}),
    [](const ::testing::TestParamInfo<Written>& p) { return p.param.name; });

}  // namespace
