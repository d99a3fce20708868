// mirrowen chart and mirrowen convert with a given setting: the bytes written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "commands.h"
#include "mirrowen.h"
#include "scratch_dir.h"
#include "test_chart.h"

namespace {

using Bytes = std::vector<unsigned char>;

int RunCommand(const mirrowen_cli::Arguments& args, std::string* out = nullptr,
        std::string* err = nullptr) {
    std::ostringstream o;
    std::ostringstream e;
    const int code = mirrowen_cli::RunMirrowen(args, o, e);
    if (out != nullptr) {
        *out = o.str();
    }
    if (err != nullptr) {
        *err = e.str();
    }
    return code;
}

// The chart file with its pixels converted in memory by BmpBufferConvert.
Bytes ExpectedFile(std::int32_t cct, RgbTriple factors) {
    mirrowen_cli::Bitmap chart = mirrowen_cli::MakeTestChart();
    BmpBuffer image = {chart.width, chart.height, 24, chart.pixels.data()};
    EXPECT_EQ(BmpBufferConvert(&image, &factors, cct), 0);
    const std::vector<std::uint8_t> file = mirrowen_cli::EncodeBitmapFile(chart);
    return Bytes(file.begin(), file.end());
}

// Blue, green and red of the chart's top-right patch, which is white.
Bytes WhitePatch(const Bytes& file) {
    const std::size_t topRow = 255 * 384 * 3;
    const std::size_t offset = 54 + topRow + 383 * 3;
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                 file.begin() + static_cast<std::ptrdiff_t>(offset) + 3);
}

TEST(ChartTest, WritesAStandardBitmap) {
    ScratchDir dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    const Bytes file = ReadBytes(dir.File("chart.bmp"));
    ASSERT_EQ(file.size(), 54u + 384u * 256u * 3u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[10], 54);  // pixel data offset
    EXPECT_EQ(file[18] | file[19] << 8, 384);
    EXPECT_EQ(file[22] | file[23] << 8, 256);
    EXPECT_EQ(file[28], 24);  // bits per pixel
    EXPECT_EQ(WhitePatch(file), (Bytes{255, 255, 255}));
}

TEST(ConvertTest, WritesTheConvertedChart) {
    ScratchDir dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    std::string out;
    ASSERT_EQ(RunCommand({"convert", dir.File("chart.bmp"), dir.File("warm.bmp"), "--cct", "5000"}, &out),
              0);
    EXPECT_NE(out.find("at setting 5000 (model temperature 6744 K), factors 1.000000, 1.000000, "
                       "1.000000"),
              std::string::npos)
        << out;
    const Bytes converted = ReadBytes(dir.File("warm.bmp"));
    EXPECT_EQ(converted, ExpectedFile(5000, {1.0, 1.0, 1.0}));
    EXPECT_EQ(WhitePatch(converted), (Bytes{255, 245, 249}));
}

TEST(ConvertTest, AppliesTheFactors) {
    ScratchDir dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    ASSERT_EQ(RunCommand({"convert", dir.File("chart.bmp"), dir.File("out.bmp"), "--cct", "1",
                   "--factors", "0.5,1,0.25"}),
              0);
    const Bytes converted = ReadBytes(dir.File("out.bmp"));
    EXPECT_EQ(converted, ExpectedFile(1, {0.5, 1.0, 0.25}));
    EXPECT_EQ(WhitePatch(converted), (Bytes{63, 186, 80}));
}

TEST(ConvertTest, SettingZeroKeepsTheFile) {
    ScratchDir dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    ASSERT_EQ(RunCommand({"convert", dir.File("chart.bmp"), dir.File("same.bmp"), "--cct", "0"}), 0);
    EXPECT_EQ(ReadBytes(dir.File("same.bmp")), ReadBytes(dir.File("chart.bmp")));
}

TEST(ConvertTest, RefusesAShortFileAndWritesNothing) {
    ScratchDir dir;
    std::ofstream(dir.File("short.bmp"), std::ios::binary) << "BM too short";
    std::string err;
    EXPECT_EQ(RunCommand({"convert", dir.File("short.bmp"), dir.File("out.bmp"), "--cct", "5000"},
                  nullptr, &err),
              1);
    EXPECT_NE(err.find("could not be converted"), std::string::npos) << err;
    EXPECT_NE(err.find("(result -1)"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bmp")));
}

}  // namespace
