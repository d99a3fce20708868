// SPDX-License-Identifier: MIT
// mirrowen convert with PNG, JPEG and TIFF files that ImageMagick writes and
// reads back: the pixels are the bitmap path's result for the same colours,
// alpha stays, profile, resolution, Exif (exactly one eXIf chunk, before or
// after the pixels), XMP, PNG colour chunks, the orientation into every
// format that holds it and TIFF alpha kind are kept, and what cannot be
// converted is refused alike whether colour follow is on or off. PNG
// outputs pass pngcheck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "chart_files.h"
#include "cli/formats/codec_table.h"
#include "cli/formats/core/codec.h"
#include "hive_writer.h"
#include "image_blocks.h"
#include "image_magick.h"
#include "settings/settings_keys.h"
#include "test_bitmap.h"

namespace {

using mirrowen_test::Magick;
using mirrowen_test::MagickInfo;
using mirrowen_test::MagickSamples;
using mirrowen_test::Quoted;

const std::vector<std::string> kSettings = {"--cct", "5000", "--factors", "0.9,0.95,1"};

// An input that convert makes from the chart.
struct Input {
    const char* extension;
    std::string options;  // convert's options, and a prefix for the file name
};

const std::string kVaryingAlpha = "-alpha set -channel A -fx 'i/w' +channel ";

// Skips the test when this build lacks the codec of a file name's format.
bool Supported(const std::string& file) {
    const std::optional<mirrowen_cli::ImageFormat> format = mirrowen_cli::FormatFromName(file);
    return format && mirrowen_cli::FindCodec(*format) != nullptr;
}

// The chart in `dir`, written by convert as `input`; its path.
std::string MakeInput(const ScratchDirectory& dir, const Input& input, const std::string& name) {
    const std::string chart = dir.File("chart.bmp");
    EXPECT_EQ(RunCommand({"chart", "-q", chart}), 0);
    const std::string path = dir.File(name + "." + input.extension);
    const std::size_t colon = input.options.rfind(' ');
    const std::string options = colon == std::string::npos ? "" : input.options.substr(0, colon);
    const std::string prefix = input.options.substr(colon == std::string::npos ? 0 : colon + 1);
    EXPECT_TRUE(Magick(Quoted(chart) + " " + options + " " + prefix + Quoted(path))) << path;
    return path;
}

int Convert(const std::string& from, const std::string& to, std::string* err = nullptr) {
    mirrowen_cli::Arguments args = {"convert", from, to};
    args.insert(args.end(), kSettings.begin(), kSettings.end());
    return RunCommand(args, nullptr, err);
}

// Whether pngcheck finds `file` a sound PNG file (true where it is not
// installed).
bool PngcheckPasses(const std::string& file) {
#ifdef MIRROWEN_PNGCHECK
    return std::system((Quoted(MIRROWEN_PNGCHECK) + " -q " + Quoted(file) + " >/dev/null 2>&1")
                           .c_str()) == 0;
#else
    (void)file;
    return true;
#endif
}

struct RoundTrip {
    const char* name;
    Input input;
    const char* output;  // the output's extension
    bool alpha;          // the input has an alpha channel, which must stay
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class ImageRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// The output, read by convert, has the pixels that converting the same
// colours as a 24-bit bitmap gives (within JPEG's loss for a JPEG output).
TEST_P(ImageRoundTripTest, GivesTheBitmapPathsPixels) {
    const RoundTrip& c = GetParam();
    const std::string output = std::string("out.") + c.output;
    if (!Supported(std::string("in.") + c.input.extension) || !Supported(output)) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const std::string source = MakeInput(dir, c.input, "source");
    // The bitmap path: the same colours as a bitmap, through BmpPathConvert.
    const std::string reference = dir.File("reference.bmp");
    ASSERT_TRUE(Magick(Quoted(source) + " -alpha off -type TrueColor BMP3:" + Quoted(reference)));
    ASSERT_EQ(Convert(reference, dir.File("expected.bmp")), 0);

    std::string err;
    ASSERT_EQ(Convert(source, dir.File(output), &err), 0) << err;
    const Bytes expected = MagickSamples(dir.File("expected.bmp"), "rgb", dir.File("e"));
    const Bytes got = MagickSamples(dir.File(output), "rgb", dir.File("g"));
    ASSERT_EQ(got.size(), 384u * 256u * 3u);
    ASSERT_EQ(expected.size(), got.size());
    if (std::string(c.output) == "jpg") {
        double total = 0;
        int largest = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const int difference = std::abs(int{got[i]} - int{expected[i]});
            total += difference;
            largest = std::max(largest, difference);
        }
        EXPECT_LT(total / got.size(), 1.0);
        EXPECT_LE(largest, 40);
    } else {
        EXPECT_EQ(got, expected);
    }
    if (std::string(c.output) == "png") {
        EXPECT_TRUE(PngcheckPasses(dir.File(output)));
    }
    if (c.alpha) {
        EXPECT_EQ(MagickSamples(dir.File(output), "a", dir.File("ga")),
                  MagickSamples(source, "a", dir.File("sa")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageRoundTripTest,
    ::testing::Values(
        RoundTrip{"png_to_png", {"png", "PNG24:"}, "png", false},
        RoundTrip{"png_to_tiff", {"png", "PNG24:"}, "tif", false},
        RoundTrip{"png_to_bitmap", {"png", "PNG24:"}, "bmp", false},
        RoundTrip{"png_to_jpeg", {"png", "PNG24:"}, "jpg", false},
        RoundTrip{"tiff_to_tiff", {"tif", "-compress LZW "}, "tif", false},
        RoundTrip{"tiff_to_png", {"tif", "-compress None "}, "png", false},
        RoundTrip{"jpeg_to_png", {"jpg", "-quality 90 "}, "png", false},
        RoundTrip{"jpeg_to_jpeg", {"jpg", "-quality 90 "}, "jpg", false},
        RoundTrip{"bitmap_to_png", {"bmp", "-type TrueColor BMP3:"}, "png", false},
        RoundTrip{"bitmap_to_tiff", {"bmp", "-type TrueColor BMP3:"}, "tif", false},
        RoundTrip{"png_alpha", {"png", kVaryingAlpha + "PNG32:"}, "png", true},
        RoundTrip{"png_alpha_to_tiff", {"png", kVaryingAlpha + "PNG32:"}, "tif", true},
        RoundTrip{"tiff_alpha", {"tif", kVaryingAlpha + "-compress Zip "}, "tif", true},
        RoundTrip{"png_gray", {"png", "-colorspace Gray -type Grayscale PNG:"}, "png", false},
        RoundTrip{"png_gray_alpha",
                  {"png", "-colorspace Gray " + kVaryingAlpha + "-type GrayscaleAlpha PNG:"},
                  "png",
                  true},
        RoundTrip{"png_palette", {"png", "-colors 64 PNG8:"}, "png", false},
        RoundTrip{"png_interlaced", {"png", "-interlace PNG PNG24:"}, "png", false},
        RoundTrip{"tiff_gray", {"tif", "-colorspace Gray -type Grayscale "}, "png", false},
        RoundTrip{"tiff_palette", {"tif", "-type Palette "}, "png", false},
        RoundTrip{"tiff_tiles", {"tif", "-define tiff:tile-geometry=64x48 "}, "png", false},
        RoundTrip{"tiff_planes", {"tif", "-interlace plane "}, "png", false},
        RoundTrip{"tiff_planes_uncompressed_in_one_strip",
                  {"tif", "-compress None -interlace plane -define tiff:rows-per-strip=256 "},
                  "png",
                  false},
        RoundTrip{"tiff_planes_in_one_strip",
                  {"tif", "-compress Zip -interlace plane -define tiff:rows-per-strip=256 "},
                  "png",
                  false},
        RoundTrip{"tiff_jpeg_ycbcr", {"tif", "-compress JPEG -colorspace YCbCr "}, "png", false},
        RoundTrip{"tiff_turned", {"tif", "-orient RightTop "}, "tif", false},
        RoundTrip{"jpeg_gray", {"jpg", "-colorspace Gray "}, "png", false},
        RoundTrip{"jpeg_progressive", {"jpg", "-interlace JPEG "}, "png", false}),
    [](const ::testing::TestParamInfo<RoundTrip>& p) { return p.param.name; });

// A profile for RGB images; its filler keeps it from compressing to
// nothing, which libpng would not take for a profile.
Bytes TestProfile() {
    Bytes profile(300, 0);
    auto put = [&profile](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            profile[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    };
    auto text = [&profile](std::size_t at, const char* four) {
        std::copy(four, four + 4, profile.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, 300);
    put(8, 0x02100000);
    text(12, "mntr");
    text(16, "RGB ");
    text(20, "XYZ ");
    text(36, "acsp");
    put(68, 0xF6D6);  // D50
    put(72, 0x10000);
    put(76, 0xD32D);
    put(128, 1);  // one tag: the white point
    text(132, "wtpt");
    put(136, 144);
    put(140, 20);
    text(144, "XYZ ");
    put(152, 0xF6D6);
    put(156, 0x10000);
    put(160, 0xD32D);
    std::uint32_t state = 12345;
    for (std::size_t i = 164; i < profile.size(); ++i) {
        state = state * 1103515245u + 12345u;
        profile[i] = static_cast<std::uint8_t>(state >> 16);
    }
    return profile;
}

struct Kept {
    const char* name;
    const char* input;
    const char* output;
};

void PrintTo(const Kept& c, std::ostream* os) { *os << c.name; }

class ImageMetadataTest : public ::testing::TestWithParam<Kept> {};

TEST_P(ImageMetadataTest, KeepsProfileAndResolution) {
    const Kept& c = GetParam();
    const std::string source = std::string("source.") + c.input;
    const std::string output = std::string("out.") + c.output;
    if (!Supported(source) || !Supported(output)) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    mirrowen_test::WriteBytes(dir.File("profile.icc"), TestProfile());
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.bmp")}), 0);
    ASSERT_TRUE(Magick(Quoted(dir.File("chart.bmp")) + " -profile " +
                       Quoted(dir.File("profile.icc")) +
                       " -density 300 -units PixelsPerInch -type TrueColor " +
                       Quoted(dir.File(source))));
    std::string err;
    ASSERT_EQ(Convert(dir.File(source), dir.File(output), &err), 0) << err;
    ASSERT_TRUE(Magick(Quoted(dir.File(output)) + " " + Quoted(dir.File("kept.icc"))));
    EXPECT_EQ(FileBytes(dir.File("kept.icc")), TestProfile());
    std::istringstream density(MagickInfo(dir.File(output), "-units PixelsPerInch", "%x %y"));
    double x = 0;
    double y = 0;
    density >> x >> y;
    EXPECT_NEAR(x, 300, 0.01);
    EXPECT_NEAR(y, 300, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageMetadataTest,
                         ::testing::Values(Kept{"png_to_png", "png", "png"},
                                           Kept{"png_to_jpeg", "png", "jpg"},
                                           Kept{"png_to_tiff", "png", "tif"},
                                           Kept{"tiff_to_tiff", "tif", "tif"},
                                           Kept{"tiff_to_png", "tif", "png"},
                                           Kept{"jpeg_to_jpeg", "jpg", "jpg"},
                                           Kept{"jpeg_to_png", "jpg", "png"},
                                           Kept{"jpeg_to_tiff", "jpg", "tif"},
                                           Kept{"tiff_to_jpeg", "tif", "jpg"},
                                           // A bitmap with a 124-byte header and a profile.
                                           Kept{"bitmap_to_png", "bmp", "png"},
                                           Kept{"bitmap_to_tiff", "bmp", "tif"},
                                           Kept{"bitmap_to_jpeg", "bmp", "jpg"}),
                         [](const ::testing::TestParamInfo<Kept>& p) { return p.param.name; });

// The chart as ImageMagick writes it in `format` ("PNG24:" with no chunks
// besides the pixels, "jpg"), for the tests to add metadata to.
Bytes PlainChart(const ScratchDirectory& dir, const std::string& format) {
    EXPECT_EQ(RunCommand({"chart", "-q", dir.File("chart.bmp")}), 0);
    const bool png = format == "PNG24:";
    const std::string plain = dir.File(png ? "plain.png" : "plain.jpg");
    EXPECT_TRUE(Magick(Quoted(dir.File("chart.bmp")) +
                       (png ? " -define png:exclude-chunk=all PNG24:" : " -quality 90 ") +
                       Quoted(plain)));
    return FileBytes(plain);
}

const Bytes kExifPrefix = {'E', 'x', 'i', 'f', 0, 0};

// A JPEG file's APP1 marker data holding `exif`.
Bytes ExifMarker(const Bytes& exif = mirrowen_test::TestExif()) {
    Bytes marker = kExifPrefix;
    marker.insert(marker.end(), exif.begin(), exif.end());
    return marker;
}

// An XMP packet, as the APP1 marker holds it after its namespace name.
const std::string kXmp =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
    "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>The Mirrowen "
    "authors</dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>";

Bytes XmpMarker() {
    const std::string name = "http://ns.adobe.com/xap/1.0/";
    Bytes marker(name.begin(), name.end());
    marker.push_back(0);
    marker.insert(marker.end(), kXmp.begin(), kXmp.end());
    return marker;
}

// What ImageMagick finds of a profile ("exif", "xmp") in `file`; empty for
// none.
Bytes MagickProfile(const std::string& file, const std::string& kind, const std::string& scratch) {
    const std::string out = scratch + "." + kind;
    if (!Magick(Quoted(file) + " " + kind + ":" + Quoted(out))) {
        return {};
    }
    return FileBytes(out);
}

// Exif data in a JPEG file's APP1 marker and XMP in another: both stay in a
// JPEG output, and the Exif data goes into a PNG output's eXIf chunk.
TEST(ImagePassThroughTest, KeepsJpegExifAndXmp) {
    if (!Supported("x.jpg") || !Supported("x.png")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const Bytes jpeg = mirrowen_test::WithJpegMarker(
        mirrowen_test::WithJpegMarker(PlainChart(dir, "jpg"), 1, XmpMarker()), 1, ExifMarker());
    mirrowen_test::WriteBytes(dir.File("source.jpg"), jpeg);
    ASSERT_EQ(Convert(dir.File("source.jpg"), dir.File("out.jpg")), 0);
    EXPECT_EQ(MagickProfile(dir.File("out.jpg"), "exif", dir.File("e")), ExifMarker());
    EXPECT_EQ(MagickInfo(dir.File("out.jpg"), "", "%[EXIF:Artist]"), "The Mirrowen authors");
    EXPECT_EQ(MagickProfile(dir.File("out.jpg"), "xmp", dir.File("x")),
              Bytes(kXmp.begin(), kXmp.end()));
    ASSERT_EQ(Convert(dir.File("source.jpg"), dir.File("out.png")), 0);
    EXPECT_EQ(mirrowen_test::PngChunks(FileBytes(dir.File("out.png")), "eXIf"),
              std::vector<Bytes>{mirrowen_test::TestExif()});
}

// A PNG file's eXIf chunk goes into a JPEG output's APP1 marker.
TEST(ImagePassThroughTest, KeepsPngExifInJpeg) {
    if (!Supported("x.jpg") || !Supported("x.png")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    mirrowen_test::WriteBytes(dir.File("source.png"),
                              mirrowen_test::WithPngChunks(PlainChart(dir, "PNG24:"),
                                                           {{"eXIf", mirrowen_test::TestExif()}}));
    ASSERT_EQ(Convert(dir.File("source.png"), dir.File("out.jpg")), 0);
    EXPECT_EQ(MagickProfile(dir.File("out.jpg"), "exif", dir.File("e")), ExifMarker());
    EXPECT_EQ(MagickInfo(dir.File("out.jpg"), "", "%[EXIF:Artist]"), "The Mirrowen authors");
}

Bytes BigEndianNumbers(std::initializer_list<std::uint32_t> numbers) {
    Bytes bytes;
    for (std::uint32_t n : numbers) {
        mirrowen_test::PutBigEndian32(&bytes, n);
    }
    return bytes;
}

struct Chunks {
    const char* name;
    std::vector<mirrowen_test::PngChunk> chunks;
};

void PrintTo(const Chunks& c, std::ostream* os) { *os << c.name; }

class ImagePngChunksTest : public ::testing::TestWithParam<Chunks> {};

// The chunks that say how a PNG file's colours are meant (sRGB, gAMA,
// cHRM) and its Exif data, each as it was, in a PNG output.
TEST_P(ImagePngChunksTest, KeepsThemInPng) {
    const Chunks& c = GetParam();
    if (!Supported("x.png")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    mirrowen_test::WriteBytes(dir.File("source.png"),
                              mirrowen_test::WithPngChunks(PlainChart(dir, "PNG24:"), c.chunks));
    std::string err;
    ASSERT_EQ(Convert(dir.File("source.png"), dir.File("out.png"), &err), 0) << err;
    const Bytes out = FileBytes(dir.File("out.png"));
    for (const mirrowen_test::PngChunk& chunk : c.chunks) {
        EXPECT_EQ(mirrowen_test::PngChunks(out, chunk.type), std::vector<Bytes>{chunk.data})
            << chunk.type;
    }
}

// The chromaticities of sRGB and of another RGB space, x 100000: white x and
// y, then red, green and blue.
const Bytes kSrgbChromaticities =
    BigEndianNumbers({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
const Bytes kWideChromaticities =
    BigEndianNumbers({31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000});

INSTANTIATE_TEST_SUITE_P(
    Chunks, ImagePngChunksTest,
    ::testing::Values(Chunks{"srgb",
                             {{"sRGB", {1}},
                              {"gAMA", BigEndianNumbers({45455})},
                              {"cHRM", kSrgbChromaticities}}},
                      Chunks{"gamma_and_chromaticities",
                             {{"gAMA", BigEndianNumbers({100000})}, {"cHRM", kWideChromaticities}}},
                      Chunks{"exif", {{"eXIf", mirrowen_test::TestExif()}}}),
    [](const ::testing::TestParamInfo<Chunks>& p) { return p.param.name; });

struct TiffKept {
    const char* name;
    std::string options;  // for convert, as in Input
    const char* property;
    const char* value;
};

void PrintTo(const TiffKept& c, std::ostream* os) { *os << c.name; }

class ImageTiffKeptTest : public ::testing::TestWithParam<TiffKept> {};

// A TIFF file stored turned, or with premultiplied (associated) or straight
// alpha, keeps that in a TIFF output.
TEST_P(ImageTiffKeptTest, KeepsItInTiff) {
    const TiffKept& c = GetParam();
    if (!Supported("x.tif")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const std::string source = MakeInput(dir, {"tif", c.options}, "source");
    ASSERT_EQ(MagickInfo(source, "", c.property), c.value);
    std::string err;
    ASSERT_EQ(Convert(source, dir.File("out.tif"), &err), 0) << err;
    EXPECT_EQ(MagickInfo(dir.File("out.tif"), "", c.property), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Tiff, ImageTiffKeptTest,
    ::testing::Values(
        TiffKept{"turned", "-orient RightTop ", "%[orientation]", "RightTop"},
        TiffKept{"mirrored", "-orient TopRight ", "%[orientation]", "TopRight"},
        TiffKept{"premultiplied_alpha", kVaryingAlpha + "-define tiff:alpha=associated ",
                 "%[tiff:alpha]", "associated"},
        TiffKept{"straight_alpha", kVaryingAlpha, "%[tiff:alpha]", "unassociated"}),
    [](const ::testing::TestParamInfo<TiffKept>& p) { return p.param.name; });

TEST(ImageJpegTest, WritesHighQualityWithoutSubsampling) {
    if (!Supported("x.png") || !Supported("x.jpg")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const std::string source = MakeInput(dir, {"png", "PNG24:"}, "source");
    ASSERT_EQ(Convert(source, dir.File("out.jpg")), 0);
    EXPECT_EQ(MagickInfo(dir.File("out.jpg"), "", "%Q"), "95");
    EXPECT_EQ(MagickInfo(dir.File("out.jpg"), "", "%[jpeg:sampling-factor]"), "1x1,1x1,1x1");
}

// PNG through standard input and output: the bytes a file gets.
TEST(ImagePipeTest, CarriesThePngBytes) {
    if (!Supported("x.png")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const std::string source = MakeInput(dir, {"png", "PNG24:"}, "source");
    ASSERT_EQ(Convert(source, dir.File("out.png")), 0);
    const Bytes png = FileBytes(source);
    std::istringstream in(std::string(png.begin(), png.end()));
    std::ostringstream out;
    std::ostringstream err;
    mirrowen_cli::Arguments args = {"convert", "-", "-"};
    args.insert(args.end(), kSettings.begin(), kSettings.end());
    ASSERT_EQ(mirrowen_cli::RunMirrowen(args, mirrowen_cli::Console{in, out, err, false}), 0)
        << err.str();
    const Bytes expected = FileBytes(dir.File("out.png"));
    EXPECT_EQ(out.str(), std::string(expected.begin(), expected.end()));
}

struct Refused {
    const char* name;
    const char* extension;  // "cut-png" and so on: the chart cut off, in that format
    const char* options;    // for convert, as in Input
    const char* output;
    const char* reason;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class ImageRefusalTest : public ::testing::TestWithParam<Refused> {};

// One line that names the files and the reason; no output file.
TEST_P(ImageRefusalTest, ExplainsAndWritesNothing) {
    const Refused& c = GetParam();
    const std::string extension = c.extension;
    const bool cut = extension.rfind("cut-", 0) == 0;
    const std::string format = cut ? extension.substr(4) : extension;
    if (!Supported("x." + format) || !Supported(std::string("x.") + c.output)) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    std::string source;
    if (cut) {
        source = dir.File("source." + format);
        ASSERT_EQ(RunCommand({"chart", "-q", source}), 0);
        Bytes whole = FileBytes(source);
        whole.resize(whole.size() * 2 / 3);
        mirrowen_test::WriteBytes(source, whole);
    } else {
        source = MakeInput(dir, Input{c.extension, c.options}, "source");
    }
    const std::string output = dir.File(std::string("out.") + c.output);
    std::string err;
    EXPECT_EQ(Convert(source, output, &err), 1);
    EXPECT_EQ(err.rfind("mirrowen convert: cannot convert '" + source + "' to '" + output + "': ",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_FALSE(std::filesystem::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageRefusalTest,
    ::testing::Values(
        Refused{"png_16_bit", "png", "-depth 16 PNG48:", "png",
                "source.png' has 16 bits per channel"},
        Refused{"tiff_16_bit", "tif", "-depth 16 ", "png", "16-bit samples"},
        Refused{"jpeg_cmyk", "jpg", "-colorspace CMYK ", "jpg", "is a CMYK image"},
        Refused{"tiff_cmyk", "tif", "-colorspace CMYK ", "tif", "is a CMYK image"},
        Refused{"tiff_two_pages", "tif", "-duplicate 1 ", "tif", "has 2 pages"},
        Refused{"alpha_to_jpeg", "png", "-alpha set -channel A -fx 'i/w' +channel PNG32:", "jpg",
                "JPEG has no alpha channel"},
        Refused{"alpha_to_bitmap", "png", "-alpha set -channel A -fx 'i/w' +channel PNG32:", "bmp",
                "bitmap has no alpha channel"},
        Refused{"cut_png", "cut-png", "", "png", "source.png' is cut short"},
        Refused{"cut_jpeg", "cut-jpg", "", "png", "is cut short or damaged"},
        Refused{"cut_tiff", "cut-tif", "", "png", "libtiff"},
        // Premultiplied alpha: PNG cannot hold it, JPEG and bitmaps hold no alpha.
        Refused{"tiff_premultiplied_to_png", "tif",
                "-alpha set -channel A -fx 'i/w' +channel -define tiff:alpha=associated ", "png",
                "the input's alpha is premultiplied, which PNG cannot hold; write TIFF instead"},
        Refused{"tiff_premultiplied_to_jpeg", "tif",
                "-alpha set -channel A -fx 'i/w' +channel -define tiff:alpha=associated ", "jpg",
                "JPEG has no alpha channel to keep the input's in; write PNG or TIFF instead"}),
    [](const ::testing::TestParamInfo<Refused>& p) { return p.param.name; });

// The input of an orientation case, made from the chart.
enum class Oriented { kTiff, kJpegExif, kPngExifBeforeData, kPngExifAfterData };

struct Orientation {
    const char* name;
    Oriented input;
    std::string tiffOptions;  // for kTiff: how ImageMagick writes it turned
    const char* output;       // the output's extension
    bool fromPipe;            // the input through standard input
    std::string expected;     // TIFF's name of the orientation, or Exif's number
    // For Exif data: its size, made up with filler after the test's own
    // (0: as it is); and the warning expected, with -q too ("" for none).
    std::size_t exifBytes = 0;
    std::string warning;
};

void PrintTo(const Orientation& c, std::ostream* os) { *os << c.name; }

class ImageOrientationTest : public ::testing::TestWithParam<Orientation> {
protected:
    ScratchDirectory dir_;
};

// A JPEG file whose Exif marker holds `exif`, for ImageMagick to read the
// Exif data that a PNG output's eXIf chunk holds.
std::string ExifInJpeg(const ScratchDirectory& dir, const Bytes& exif) {
    const std::string file = dir.File("exif-holder.jpg");
    mirrowen_test::WriteBytes(file, mirrowen_test::WithJpegMarker(PlainChart(dir, "jpg"), 1,
                                                                  ExifMarker(exif)));
    return file;
}

// The orientation of an output as ImageMagick reads it: a TIFF file's tag,
// a JPEG file's Exif, or a PNG file's only eXIf chunk.
std::string OutputOrientation(const ScratchDirectory& dir, const std::string& file) {
    const std::string extension = std::filesystem::path(file).extension().string();
    if (extension == ".tif") {
        return MagickInfo(file, "", "%[orientation]");
    }
    if (extension == ".jpg") {
        return MagickInfo(file, "", "%[EXIF:Orientation]");
    }
    const std::vector<Bytes> exif = mirrowen_test::PngChunks(FileBytes(file), "eXIf");
    EXPECT_EQ(exif.size(), 1u) << "exactly one eXIf chunk";
    return exif.empty() ? "" : MagickInfo(ExifInJpeg(dir, exif[0]), "", "%[EXIF:Orientation]");
}

// The orientation goes into every format that holds it: TIFF's tag, Exif
// in PNG and JPEG, from a TIFF tag or from Exif data before or after the
// pixels; the Exif data itself stays where there was some.
TEST_P(ImageOrientationTest, KeepsItInEveryFormatThatHoldsIt) {
    const Orientation& c = GetParam();
    const std::string output = dir_.File(std::string("out.") + c.output);
    const std::string format = c.input == Oriented::kTiff       ? "tif"
                               : c.input == Oriented::kJpegExif ? "jpg"
                                                                : "png";
    if (!Supported("x." + format) || !Supported(output) || !Supported("x.jpg")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    std::string source;
    if (c.input == Oriented::kTiff) {
        source = MakeInput(dir_, {"tif", c.tiffOptions}, "source");
    } else {
        source = dir_.File("source." + format);
        Bytes exif = mirrowen_test::TestExif(6);
        exif.resize(std::max(exif.size(), c.exifBytes), 0x5A);
        if (c.input == Oriented::kJpegExif) {
            mirrowen_test::WriteBytes(source, mirrowen_test::WithJpegMarker(PlainChart(dir_, "jpg"),
                                                                            1, ExifMarker(exif)));
        } else {
            const std::vector<mirrowen_test::PngChunk> chunks = {{"eXIf", exif}};
            const Bytes plain = PlainChart(dir_, "PNG24:");
            mirrowen_test::WriteBytes(source, c.input == Oriented::kPngExifAfterData
                                                  ? mirrowen_test::WithPngChunksAtEnd(plain, chunks)
                                                  : mirrowen_test::WithPngChunks(plain, chunks));
        }
    }
    const std::string from = c.fromPipe ? std::string("-") : source;
    mirrowen_cli::Arguments args = {"convert", from, output};
    if (!c.warning.empty()) {
        args.push_back("-q");
    }
    args.insert(args.end(), kSettings.begin(), kSettings.end());
    const Bytes in = c.fromPipe ? FileBytes(source) : Bytes{};
    std::istringstream input(std::string(in.begin(), in.end()));
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(mirrowen_cli::RunMirrowen(args, mirrowen_cli::Console{input, out, err, false}), 0)
        << err.str();
    EXPECT_EQ(OutputOrientation(dir_, output), c.expected);
    if (std::string(c.output) == "png") {
        EXPECT_TRUE(PngcheckPasses(output));
    }
    if (!c.warning.empty()) {
        EXPECT_NE(err.str().find("mirrowen convert: WARNING: '" + from + "' to '" + output +
                                 "': " + c.warning + "\n"),
                  std::string::npos)
            << err.str();
        return;
    }
    EXPECT_EQ(err.str().find("WARNING"), std::string::npos) << err.str();
    if (c.input != Oriented::kTiff && std::string(c.output) != "tif") {
        // The Exif data is the input's, the artist in it too.
        std::string holder = output;
        if (std::string(c.output) == "png") {
            holder = ExifInJpeg(dir_, mirrowen_test::PngChunks(FileBytes(output), "eXIf").at(0));
        }
        EXPECT_EQ(MagickInfo(holder, "", "%[EXIF:Artist]"), "The Mirrowen authors");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageOrientationTest,
    ::testing::Values(
        Orientation{"tiff_turned_to_png", Oriented::kTiff, "-orient RightTop ", "png", false,
                    "6", 0, ""},
        Orientation{"tiff_mirrored_to_jpeg", Oriented::kTiff, "-orient TopRight ", "jpg", false,
                    "2", 0, ""},
        Orientation{"tiff_turned_from_a_pipe_to_jpeg", Oriented::kTiff, "-orient LeftBottom ",
                    "jpg", true, "8", 0, ""},
        Orientation{"jpeg_exif_to_tiff", Oriented::kJpegExif, "", "tif", false, "RightTop", 0, ""},
        Orientation{"jpeg_exif_to_png", Oriented::kJpegExif, "", "png", false, "6", 0, ""},
        Orientation{"png_exif_after_the_pixels_to_png", Oriented::kPngExifAfterData, "", "png",
                    false, "6", 0, ""},
        Orientation{"png_exif_after_the_pixels_to_jpeg", Oriented::kPngExifAfterData, "", "jpg",
                    false, "6", 0, ""},
        Orientation{"png_exif_after_the_pixels_from_a_pipe_to_jpeg",
                    Oriented::kPngExifAfterData, "", "jpg", true, "6", 0, ""},
        Orientation{"png_exif_after_the_pixels_to_tiff", Oriented::kPngExifAfterData, "", "tif",
                    false, "RightTop", 0, ""},
        // Exif data larger than a JPEG marker holds: the orientation alone,
        // and a warning; after the pixels, more than libpng's 8 000 000
        // bytes for a chunk.
        Orientation{"png_exif_too_large_for_a_jpeg_marker", Oriented::kPngExifBeforeData, "",
                    "jpg", false, "6", 100000,
                    "the Exif data (100000 bytes, more than the 65527 that a JPEG marker holds) "
                    "is not kept; its orientation (6, turned a quarter clockwise) is kept alone"},
        Orientation{"png_large_exif_after_the_pixels_to_jpeg", Oriented::kPngExifAfterData, "",
                    "jpg", false, "6", 8500000,
                    "the Exif data (8500000 bytes, more than the 65527 that a JPEG marker holds) "
                    "is not kept; its orientation (6, turned a quarter clockwise) is kept alone"},
        Orientation{"png_large_exif_after_the_pixels_to_tiff", Oriented::kPngExifAfterData, "",
                    "tif", false, "RightTop", 8500000, ""}),
    [](const ::testing::TestParamInfo<Orientation>& p) { return p.param.name; });

// Into a bitmap, which has no place for it, the orientation is lost with a
// warning line; the conversion succeeds.
TEST(ImageOrientationTest, WarnsThatABitmapDoesNotKeepIt) {
    if (!Supported("x.tif")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const std::string source = MakeInput(dir, {"tif", "-orient RightTop "}, "source");
    std::string err;
    ASSERT_EQ(Convert(source, dir.File("out.bmp"), &err), 0) << err;
    EXPECT_NE(err.find("mirrowen convert: WARNING: '" + source + "' to '" + dir.File("out.bmp") +
                       "': the orientation (6, turned a quarter clockwise) is not kept"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("\nconverted '" + source), std::string::npos) << err;
}

// Exif data from a JPEG file, or before or after a PNG file's pixels, makes
// exactly one eXIf chunk, where it was.
TEST(ImageExifChunkTest, WritesExactlyOne) {
    if (!Supported("x.png") || !Supported("x.jpg")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const Bytes exif = mirrowen_test::TestExif();
    const Bytes plain = PlainChart(dir, "PNG24:");
    struct Case {
        const char* name;
        Bytes source;
        std::string extension;
        bool afterData;
    };
    for (const Case& c :
         {Case{"jpeg", mirrowen_test::WithJpegMarker(PlainChart(dir, "jpg"), 1, ExifMarker()),
               "jpg", false},
          Case{"png_before", mirrowen_test::WithPngChunks(plain, {{"eXIf", exif}}), "png", false},
          Case{"png_after", mirrowen_test::WithPngChunksAtEnd(plain, {{"eXIf", exif}}), "png",
               true}}) {
        SCOPED_TRACE(c.name);
        const std::string source = dir.File("source." + c.extension);
        mirrowen_test::WriteBytes(source, c.source);
        ASSERT_EQ(Convert(source, dir.File("out.png")), 0);
        const Bytes out = FileBytes(dir.File("out.png"));
        EXPECT_EQ(mirrowen_test::PngChunks(out, "eXIf"), std::vector<Bytes>{exif});
        const std::vector<std::string> types = mirrowen_test::PngChunkTypes(out);
        const auto at = std::find(types.begin(), types.end(), "eXIf");
        const auto data = std::find(types.begin(), types.end(), "IDAT");
        EXPECT_EQ(at > data, c.afterData);
        EXPECT_TRUE(PngcheckPasses(dir.File("out.png")));
    }
}

// Exif data in a JPEG file that is not a TIFF structure (no "II" or "MM")
// is no Exif data a reader takes: a PNG output gets no eXIf chunk, which
// libpng and ImageMagick would warn about, and a JPEG output keeps the
// marker as it keeps other application markers.
TEST(ImageExifChunkTest, KeepsDataThatIsNotTiffOnlyInJpeg) {
    if (!Supported("x.png") || !Supported("x.jpg")) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const std::string text = "not a TIFF structure: a camera's own notes";
    const Bytes marker = ExifMarker(Bytes(text.begin(), text.end()));
    mirrowen_test::WriteBytes(dir.File("source.jpg"),
                              mirrowen_test::WithJpegMarker(PlainChart(dir, "jpg"), 1, marker));
    std::string err;
    ASSERT_EQ(Convert(dir.File("source.jpg"), dir.File("out.png"), &err), 0) << err;
    EXPECT_TRUE(mirrowen_test::PngChunks(FileBytes(dir.File("out.png")), "eXIf").empty());
    EXPECT_TRUE(PngcheckPasses(dir.File("out.png")));
    ASSERT_EQ(Convert(dir.File("source.jpg"), dir.File("out.jpg"), &err), 0) << err;
    const Bytes out = FileBytes(dir.File("out.jpg"));
    EXPECT_NE(std::search(out.begin(), out.end(), marker.begin(), marker.end()), out.end());
}

struct Empty {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    const char* output;
};

void PrintTo(const Empty& c, std::ostream* os) { *os << c.name; }

class ImageEmptyTest : public ::testing::TestWithParam<Empty> {};

// A bitmap without pixels is kept as a bitmap, with the bytes BmpPathConvert
// gives it, and refused for formats that cannot hold it, never written as
// a file that no reader takes.
TEST_P(ImageEmptyTest, IsKeptOnlyWhereTheFormatHoldsIt) {
    const Empty& c = GetParam();
    const std::string output = std::string("out.") + c.output;
    if (!Supported(output)) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const std::string source = dir.File("source.bmp");
    mirrowen_test::WriteBytes(source, mirrowen_test::Bitmap(c.width, c.height));
    std::string err;
    if (std::string(c.output) == "bmp") {
        ASSERT_EQ(Convert(source, dir.File(output), &err), 0) << err;
        RgbTriple factors = {0.9, 0.95, 1};
        ASSERT_EQ(BmpPathConvert(source.c_str(), dir.File("expected.bmp").c_str(), &factors, 5000),
                  0);
        EXPECT_EQ(FileBytes(dir.File(output)), FileBytes(dir.File("expected.bmp")));
        return;
    }
    EXPECT_EQ(Convert(source, dir.File(output), &err), 1);
    EXPECT_NE(err.find("cannot hold an image of " + std::to_string(c.width) + " x " +
                       std::to_string(c.height) + " pixels; write a bitmap instead"),
              std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(dir.File(output)));
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageEmptyTest,
                         ::testing::Values(Empty{"no_rows_to_tiff", 4, 0, "tif"},
                                           Empty{"no_columns_to_tiff", 0, 3, "tif"},
                                           Empty{"no_rows_to_png", 4, 0, "png"},
                                           Empty{"no_rows_to_jpeg", 4, 0, "jpg"},
                                           Empty{"no_rows_to_bitmap", 4, 0, "bmp"},
                                           Empty{"no_columns_to_bitmap", 0, 3, "bmp"}),
                         [](const ::testing::TestParamInfo<Empty>& p) { return p.param.name; });

struct Off {
    const char* name;
    std::string source;  // "text", "cut-png", "cmyk-jpg", "png", "bitmap32", "empty-bmp"
    const char* output;
    std::string reason;  // "" when it is copied
};

void PrintTo(const Off& c, std::ostream* os) { *os << c.name; }

class ImageColourFollowOffTest : public ::testing::TestWithParam<Off> {};

// The source of a colour-follow-off case; its path.
std::string MakeOffSource(const ScratchDirectory& dir, const std::string& kind) {
    if (kind == "text") {
        std::string text;
        while (text.size() < 300) {
            text += "Not an image: a note of colour temperatures.\n";
        }
        mirrowen_test::WriteBytes(dir.File("source.txt"), Bytes(text.begin(), text.end()));
        return dir.File("source.txt");
    }
    if (kind == "cut-png") {
        Bytes png = PlainChart(dir, "PNG24:");
        png.resize(png.size() / 2);
        mirrowen_test::WriteBytes(dir.File("source.png"), png);
        return dir.File("source.png");
    }
    if (kind == "cmyk-jpg") {
        return MakeInput(dir, {"jpg", "-colorspace CMYK "}, "source");
    }
    if (kind == "png") {
        return MakeInput(dir, {"png", "PNG24:"}, "source");
    }
    mirrowen_test::BitmapForm form;
    form.headerSize = 124;
    form.bitsPerPixel = 32;
    form.compression = 3;
    form.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    mirrowen_test::WriteBytes(dir.File("source.bmp"), kind == "empty-bmp"
                                                          ? mirrowen_test::Bitmap(4, 0)
                                                          : mirrowen_test::Bitmap(5, 3, form));
    return dir.File("source.bmp");
}

// With colour follow off, a file is copied (or written in the other format)
// only when a conversion would take it: the others are refused for the
// same reason, in the same words, as when colour follow is on.
TEST_P(ImageColourFollowOffTest, CopiesOnlyWhatWouldBeConverted) {
    const Off& c = GetParam();
    // The format the source is read in: text is taken for a bitmap.
    const std::string extension = c.source.find("png") != std::string::npos   ? "png"
                                  : c.source.find("jpg") != std::string::npos ? "jpg"
                                                                              : "bmp";
    if (!Supported("x." + extension) || !Supported(std::string("x.") + c.output)) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    const std::string source = MakeOffSource(dir, c.source);
    const std::string output = dir.File(std::string("out.") + c.output);
    std::string onErr;
    const int on = Convert(source, output, &onErr);
    std::filesystem::remove(output);
    std::string err;
    {
        const std::unique_ptr<mirrowen_test::HiveWriter> settings =
            mirrowen_test::MakeHiveWriter();
        settings->SetDword(mirrowen::Hive::kCurrentUser, mirrowen::kColorFollowKey,
                           mirrowen::kModeValue, 0);
        EXPECT_EQ(RunCommand({"convert", source, output}, nullptr, &err), c.reason.empty() ? 0 : 1);
    }
    if (c.reason.empty()) {
        EXPECT_EQ(on, 0) << onErr;
        if (std::string(c.output) == extension) {
            EXPECT_NE(err.find("colour follow is off: copied"), std::string::npos) << err;
            EXPECT_EQ(FileBytes(output), FileBytes(source));
        }
        return;
    }
    EXPECT_EQ(on, 1);
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(err, onErr);
    EXPECT_FALSE(std::filesystem::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageColourFollowOffTest,
    ::testing::Values(
        Off{"text_file", "text", "bmp", "source.txt' is not a bitmap file it can read"},
        Off{"text_file_to_png", "text", "png", "source.txt' is not a bitmap file it can read"},
        Off{"cut_png", "cut-png", "png", "source.png' is cut short"},
        Off{"cmyk_jpeg", "cmyk-jpg", "jpg", "source.jpg' is a CMYK image"},
        Off{"empty_bitmap_to_tiff", "empty-bmp", "tif", "a TIFF file cannot hold an image"},
        Off{"png_copied", "png", "png", ""},
        Off{"png_into_tiff", "png", "tif", ""},
        Off{"bitmap_of_32_bits_copied", "bitmap32", "bmp", ""}),
    [](const ::testing::TestParamInfo<Off>& p) { return p.param.name; });

}  // namespace
