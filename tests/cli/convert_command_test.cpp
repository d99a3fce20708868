// SPDX-License-Identifier: MIT
// mirrowen chart and mirrowen convert with a given setting: the bytes written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chart_files.h"
#include "test_bitmap.h"

namespace {

// The size check is an ASSERT because the lines after it index fixed header bytes, which a shorter
// file would not have. The white patch then shows that the pixels, and not just the header, were
// written.
TEST(ChartTest, WritesAStandardBitmap) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    const Bytes file = FileBytes(dir.File("chart.bmp"));
    // A 24-bit row of 384 pixels takes 1152 bytes, already a multiple of four, so no row padding
    // enters the size: 54 + 294912 = 294966 bytes.
    ASSERT_EQ(file.size(), 54u + 384u * 256u * 3u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[10], 54);  // pixel data offset
    // Width and height are little-endian, and only their low two bytes are joined here: 384 is
    // stored as 128, 1, and 128 | 1 << 8 gives 384 because the shift binds before the or.
    EXPECT_EQ(file[18] | file[19] << 8, 384);
    EXPECT_EQ(file[22] | file[23] << 8, 256);
    EXPECT_EQ(file[28], 24);  // bits per pixel
    EXPECT_EQ(WhitePatch(file), (Bytes{255, 255, 255}));
}

TEST(ConvertTest, WritesTheConvertedChart) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    std::string out;
    ASSERT_EQ(RunCommand({"convert", dir.File("chart.bmp"), dir.File("warm.bmp"), "--cct", "5000"},
                         &out),
              0);
    // The setting is not a temperature in kelvin: 5000 maps to 6744 K. Without --factors the three
    // factors are reported as 1.
    EXPECT_NE(out.find("at setting 5000 (model temperature 6744 K), factors 1.000000, 1.000000, "
                       "1.000000"),
              std::string::npos)
        << out;
    const Bytes converted = FileBytes(dir.File("warm.bmp"));
    EXPECT_EQ(converted, ConvertedChartFile(5000, {1.0, 1.0, 1.0}));
    // The patch bytes are in the order blue, green, red. Blue has gain 1 and stays 255; green at
    // about 0.962 x 255 = 245.3 and red at about 0.979 x 255 = 249.6 lose their fractions. Being
    // literals, they hold the result down even if the command and ConvertedChartFile change
    // together.
    EXPECT_EQ(WhitePatch(converted), (Bytes{255, 245, 249}));
}

TEST(ConvertTest, AppliesTheFactors) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    ASSERT_EQ(RunCommand({"convert", dir.File("chart.bmp"), dir.File("out.bmp"), "--cct", "1",
                   "--factors", "0.5,1,0.25"}),
              0);
    const Bytes converted = FileBytes(dir.File("out.bmp"));
    EXPECT_EQ(converted, ConvertedChartFile(1, {0.5, 1.0, 0.25}));
    // Factors are given as red, green, blue but the bytes run blue, green, red: 255 x 0.25 = 63.75
    // gives 63, 255 x 0.730 gives 186, and 255 x 0.633 x 0.5 = 80.7 gives 80.
    EXPECT_EQ(WhitePatch(converted), (Bytes{63, 186, 80}));
}

TEST(ConvertTest, SettingZeroKeepsTheFile) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    ASSERT_EQ(RunCommand({"convert", dir.File("chart.bmp"), dir.File("same.bmp"), "--cct", "0"}),
              0);
    // Setting 0 means no correction, so the whole file must match, header included.
    EXPECT_EQ(FileBytes(dir.File("same.bmp")), FileBytes(dir.File("chart.bmp")));
}

TEST(ConvertTest, RefusesAShortFileAndWritesNothing) {
    ScratchDirectory dir;
    // The signature is right, so it is the length, 5 bytes against a 54-byte header, that has to
    // cause the refusal.
    mirrowen_test::WriteBytes(dir.File("short.bmp"), {'B', 'M', 1, 2, 3});
    std::string err;
    EXPECT_EQ(RunCommand({"convert", dir.File("short.bmp"), dir.File("out.bmp"), "--cct", "5000"},
                  nullptr, &err),
              1);
    EXPECT_NE(err.find("short.bmp is not a bitmap file it can read (result -1)"),
              std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bmp")));
}

// The command names why the converter refused a bitmap, from the header.
TEST(ConvertTest, NamesWhyABitmapIsRefused) {
    // Changes three header fields and leaves the rest of BitmapForm at its defaults, so each case
    // differs from an ordinary bitmap only in what it is refused for.
    auto form = [](std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression) {
        mirrowen_test::BitmapForm f;
        f.headerSize = headerSize;
        f.bitsPerPixel = bits;
        f.compression = compression;
        return f;
    };
    mirrowen_test::BitmapForm farOffset;
    farOffset.pixelOffset = 5000;
    // A 4 x 2 bitmap has rows of 12 bytes, so it needs 54 + 24 = 78 bytes: offset 5000 lies far
    // outside it, and a cut to 60 keeps the header but only 6 pixel bytes. A negative height marks
    // a top-down bitmap. The last case is long enough for a header but lacks the signature.
    const struct {
        Bytes file;
        const char* reason;
    } cases[] = {
        {mirrowen_test::Bitmap(4, 2, form(124, 32, 3)),
         "is a 32-bit bitmap; only uncompressed 24-bit bitmaps can be converted"},
        {mirrowen_test::Bitmap(4, 2, form(40, 8, 1)),
         "is an 8-bit bitmap; only uncompressed 24-bit bitmaps can be converted"},
        {mirrowen_test::Bitmap(4, 2, form(40, 24, 4)),
         "is a compressed bitmap (JPEG); only uncompressed 24-bit bitmaps can be converted"},
        {mirrowen_test::Bitmap(4, 2, form(12, 24, 0)), "has an OS/2 bitmap header"},
        {mirrowen_test::Bitmap(4, -2), "is a top-down bitmap"},
        {mirrowen_test::Bitmap(4, 2, farOffset),
         "is damaged: its pixel data offset 5000 lies beyond its end"},
        {mirrowen_test::CutTo(mirrowen_test::Bitmap(4, 2), 60),
         "is cut short: its header asks for 78 bytes, the file has 60"},
        {mirrowen_test::Bitmap(0, 100001), "is 0 x 100001 pixels"},
        {Bytes(60, 'x'), "is not a bitmap file it can read"},
    };
    for (const auto& c : cases) {
        // A directory for each case keeps an output left by one case from failing the next.
        ScratchDirectory dir;
        const std::string in = dir.File("in.bmp");
        mirrowen_test::WriteBytes(in, c.file);
        std::string err;
        EXPECT_EQ(RunCommand({"convert", in, dir.File("out.bmp"), "--cct", "1"}, nullptr, &err), 1);
        // Searching for the path and the reason as one string also checks that the reason follows
        // the input's name directly.
        EXPECT_NE(err.find(in + " " + c.reason), std::string::npos) << err;
        EXPECT_NE(err.find("(result -1)"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.bmp")));
    }
}

TEST(ConvertTest, RefusesToOverwriteItsSource) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    // Read before the command runs, since afterwards the source could already have been
    // overwritten.
    const Bytes before = FileBytes(dir.File("chart.bmp"));
    std::string err;
    EXPECT_EQ(RunCommand({"convert", dir.File("chart.bmp"), dir.File("chart.bmp"), "--cct", "1"},
                         nullptr, &err),
              1);
    EXPECT_NE(err.find("the destination is the source file"), std::string::npos) << err;
    EXPECT_NE(err.find("(result 13)"), std::string::npos) << err;
    EXPECT_EQ(FileBytes(dir.File("chart.bmp")), before);
}

}  // namespace
