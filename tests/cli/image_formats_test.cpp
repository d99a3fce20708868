// SPDX-License-Identifier: MIT
// mirrowen convert with PNG, JPEG and TIFF files that ImageMagick writes and
// reads back: the pixels are the bitmap path's result for the same colours,
// alpha stays, profile, resolution, Exif, XMP, PNG colour chunks and TIFF
// orientation and alpha kind are kept, and what cannot be converted is
// refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "chart_files.h"
#include "cli/formats/codec.h"
#include "image_blocks.h"
#include "image_magick.h"

namespace {

using mirrowen_test::Magick;
using mirrowen_test::MagickInfo;
using mirrowen_test::MagickSamples;
using mirrowen_test::Quoted;

// The factors differ per channel, so swapped channels show up. With the gains of setting 5000, red
// is scaled by about 0.979 x 0.9 = 0.881, green by 0.962 x 0.95 = 0.914 and blue by 1.
const std::vector<std::string> kSettings = {"--cct", "5000", "--factors", "0.9,0.95,1"};

// An input that convert makes from the chart.
struct Input {
    // Also picks the format ImageMagick writes when the options carry no prefix such as "PNG24:".
    const char* extension;
    // Whatever follows the last space is the prefix, so options without one must end in a space;
    // otherwise their last word would be glued to the file name.
    std::string options;  // convert's options, and a prefix for the file name
};

// Alpha rises from 0 at the left edge towards 1 at the right, with column 192 of 384 at one half,
// so a lost, constant or shifted alpha is noticed. The closing +channel lets later options act on
// all channels again, and the trailing space lets more options be appended.
const std::string kVaryingAlpha = "-alpha set -channel A -fx 'i/w' +channel ";

// Skips the test when this build lacks the codec of a file name's format.
bool Supported(const std::string& file) {
    // Only reports; the caller must use GTEST_SKIP itself, because that macro returns from the
    // function it stands in. A name whose extension gives no format counts as unsupported.
    const std::optional<mirrowen_cli::ImageFormat> format = mirrowen_cli::FormatFromName(file);
    return format && mirrowen_cli::FindCodec(*format) != nullptr;
}

// The chart in `dir`, written by convert as `input`; its path.
std::string MakeInput(const ScratchDirectory& dir, const Input& input, const std::string& name) {
    const std::string chart = dir.File("chart.bmp");
    // EXPECT and not ASSERT, as GoogleTest's ASSERT macros work only in functions that return
    // void. After a failure the path is still returned, and the caller goes on with it.
    EXPECT_EQ(RunCommand({"chart", "-q", chart}), 0);
    const std::string path = dir.File(name + "." + input.extension);
    // Splits at the last space: "-type TrueColor BMP3:" becomes the options "-type TrueColor" and
    // the prefix "BMP3:", "-quality 90 " gets an empty prefix, and "PNG24:", having no space, is
    // all prefix.
    const std::size_t colon = input.options.rfind(' ');
    const std::string options = colon == std::string::npos ? "" : input.options.substr(0, colon);
    const std::string prefix = input.options.substr(colon == std::string::npos ? 0 : colon + 1);
    EXPECT_TRUE(Magick(Quoted(chart) + " " + options + " " + prefix + Quoted(path))) << path;
    return path;
}

// Returns the command's exit code. The tests use one set of settings through this function, so
// that outputs of separate calls can be compared with each other.
int Convert(const std::string& from, const std::string& to, std::string* err = nullptr) {
    mirrowen_cli::Arguments args = {"convert", from, to};
    args.insert(args.end(), kSettings.begin(), kSettings.end());
    return RunCommand(args, nullptr, err);
}

struct RoundTrip {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    Input input;
    const char* output;  // the output's extension
    // Set this only where the output format can hold alpha; the check compares the output's alpha
    // with the source's.
    bool alpha;          // the input has an alpha channel, which must stay
};

// GoogleTest finds this through the parameter's namespace. Without it, a failure would print the
// struct as raw bytes, pointers included.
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
    // The reference is made from the source file and not from the chart, so what the source format
    // already lost, such as JPEG detail or colours beyond a 64-entry palette, is missing on both
    // sides. TrueColor forces 24 bits even for gray and palette images, and BMP3 gives the plain
    // 40-byte header that the bitmap path accepts.
    ASSERT_TRUE(Magick(Quoted(source) + " -alpha off -type TrueColor BMP3:" + Quoted(reference)));
    ASSERT_EQ(Convert(reference, dir.File("expected.bmp")), 0);

    std::string err;
    ASSERT_EQ(Convert(source, dir.File(output), &err), 0) << err;
    // Decoded samples are compared because the two files differ in container and compression even
    // when their pixels agree.
    const Bytes expected = MagickSamples(dir.File("expected.bmp"), "rgb", dir.File("e"));
    const Bytes got = MagickSamples(dir.File(output), "rgb", dir.File("g"));
    // Rules out two empty results, which would compare equal. With the next check it also keeps
    // the indexing of expected in the JPEG loop within bounds.
    ASSERT_EQ(got.size(), 384u * 256u * 3u);
    ASSERT_EQ(expected.size(), got.size());
    if (std::string(c.output) == "jpg") {
        // Two limits work together: the mean catches a small shift over the whole image, while the
        // largest difference leaves room for the stronger errors JPEG makes at sharp edges. For
        // 294912 samples the differences must add up to less than 294912.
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
    if (c.alpha) {
        // Compared with the source, since the reference bitmap was written without alpha. Neither
        // the setting nor the factors may touch these samples.
        EXPECT_EQ(MagickSamples(dir.File(output), "a", dir.File("ga")),
                  MagickSamples(source, "a", dir.File("sa")));
    }
}

// The first ten rows cross the formats in their ordinary forms; the later ones vary how the input
// is stored: alpha, gray, palette, interlacing, tiles, separate planes, YCbCr and orientation. The
// turned TIFF goes to TIFF because other outputs refuse it.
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
        RoundTrip{"tiff_jpeg_ycbcr", {"tif", "-compress JPEG -colorspace YCbCr "}, "png", false},
        RoundTrip{"tiff_turned", {"tif", "-orient RightTop "}, "tif", false},
        RoundTrip{"jpeg_gray", {"jpg", "-colorspace Gray "}, "png", false},
        RoundTrip{"jpeg_progressive", {"jpg", "-interlace JPEG "}, "png", false}),
    [](const ::testing::TestParamInfo<RoundTrip>& p) { return p.param.name; });

// A profile for RGB images; its filler keeps it from compressing to
// nothing, which libpng would not take for a profile.
Bytes TestProfile() {
    // Layout: a 128-byte header, a tag count and one 12-byte tag entry up to 144, the tag's 20
    // bytes of data up to 164, then filler. Fields that are not set below stay zero.
    Bytes profile(300, 0);
    auto put = [&profile](std::size_t at, std::uint32_t value) {
        // ICC numbers are big-endian, so the highest byte goes first: 300 is stored as 0, 0, 1,
        // 44.
        for (int i = 0; i < 4; ++i) {
            profile[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    };
    auto text = [&profile](std::size_t at, const char* four) {
        // Copies exactly four characters without a terminator, which is why shorter signatures are
        // padded with a space, as in "RGB ".
        std::copy(four, four + 4, profile.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // The profile states its own length, so this number must change together with the size of the
    // vector.
    put(0, 300);
    put(8, 0x02100000);
    text(12, "mntr");
    text(16, "RGB ");
    text(20, "XYZ ");
    text(36, "acsp");
    // Fixed-point numbers with 16 fraction bits: 0xF6D6 is 63190 / 65536 = 0.9642, 0x10000 is 1,
    // and 0xD32D is 54061 / 65536 = 0.8249.
    put(68, 0xF6D6);  // D50
    put(72, 0x10000);
    put(76, 0xD32D);
    put(128, 1);  // one tag: the white point
    text(132, "wtpt");
    // The tag entry gives the offset and size of its data: 144, and 20 bytes for a type signature,
    // four reserved bytes and three 4-byte numbers.
    put(136, 144);
    put(140, 20);
    text(144, "XYZ ");
    put(152, 0xF6D6);
    put(156, 0x10000);
    put(160, 0xD32D);
    // The fixed start value makes each call return the same bytes; the metadata test relies on
    // this, writing one copy and comparing with another. The unsigned product wraps at 32 bits,
    // and bits 16 to 23 are taken because the low bits of such a generator repeat after a few
    // steps.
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
    // The profile and the resolution are attached while the chart is turned into the source
    // format, so the source file itself carries both when convert reads it.
    ASSERT_TRUE(Magick(Quoted(dir.File("chart.bmp")) + " -profile " +
                       Quoted(dir.File("profile.icc")) +
                       " -density 300 -units PixelsPerInch -type TrueColor " +
                       Quoted(dir.File(source))));
    std::string err;
    ASSERT_EQ(Convert(dir.File(source), dir.File(output), &err), 0) << err;
    // The .icc extension makes ImageMagick write out just the embedded profile, which can then be
    // compared byte for byte.
    ASSERT_TRUE(Magick(Quoted(dir.File(output)) + " " + Quoted(dir.File("kept.icc"))));
    EXPECT_EQ(FileBytes(dir.File("kept.icc")), TestProfile());
    // Asked for in pixels per inch, since formats store other units. PNG keeps whole pixels per
    // metre: 300 per inch is 11811.02, stored as 11811, which reads back as 299.9994 and explains
    // the tolerance below.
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
    // Just the exact text "PNG24:" selects PNG; other values give a JPEG file.
    const bool png = format == "PNG24:";
    const std::string plain = dir.File(png ? "plain.png" : "plain.jpg");
    // The chunks are left out so that one a test adds is the single chunk of its type. The later
    // checks expect exactly one.
    EXPECT_TRUE(Magick(Quoted(dir.File("chart.bmp")) +
                       (png ? " -define png:exclude-chunk=all PNG24:" : " -quality 90 ") +
                       Quoted(plain)));
    return FileBytes(plain);
}

// A JPEG marker puts these six bytes before the Exif data, whereas a PNG eXIf chunk holds the data
// alone. The conversion has to add or remove them when it changes format.
const Bytes kExifPrefix = {'E', 'x', 'i', 'f', 0, 0};

Bytes ExifMarker() {
    Bytes marker = kExifPrefix;
    const Bytes exif = mirrowen_test::TestExif();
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
    // The name in the marker ends with a zero byte, which copying the string's characters does not
    // include.
    marker.push_back(0);
    marker.insert(marker.end(), kXmp.begin(), kXmp.end());
    return marker;
}

// What ImageMagick finds of a profile ("exif", "xmp") in `file`; empty for
// none.
Bytes MagickProfile(const std::string& file, const std::string& kind, const std::string& scratch) {
    const std::string out = scratch + "." + kind;
    // A failed run is taken to mean that the file has no such profile, so a lost profile shows up
    // in the caller as a mismatch with empty bytes.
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
    // Both markers have the number 1 and are told apart only by how their data starts: "Exif" and
    // two zeros, or the XMP namespace name.
    const Bytes jpeg = mirrowen_test::WithJpegMarker(
        mirrowen_test::WithJpegMarker(PlainChart(dir, "jpg"), 1, XmpMarker()), 1, ExifMarker());
    mirrowen_test::WriteBytes(dir.File("source.jpg"), jpeg);
    ASSERT_EQ(Convert(dir.File("source.jpg"), dir.File("out.jpg")), 0);
    EXPECT_EQ(MagickProfile(dir.File("out.jpg"), "exif", dir.File("e")), ExifMarker());
    // The bytes were compared above; this shows that a reader can still decode a field from them.
    EXPECT_EQ(MagickInfo(dir.File("out.jpg"), "", "%[EXIF:Artist]"), "The Mirrowen authors");
    EXPECT_EQ(MagickProfile(dir.File("out.jpg"), "xmp", dir.File("x")),
              Bytes(kXmp.begin(), kXmp.end()));
    ASSERT_EQ(Convert(dir.File("source.jpg"), dir.File("out.png")), 0);
    // The one-element vector demands exactly one chunk, and TestExif has no "Exif" prefix, so a
    // prefix carried over from the marker would fail here.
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
    // The source chunk held the bare data, so equality with ExifMarker shows that the six-byte
    // prefix was added.
    EXPECT_EQ(MagickProfile(dir.File("out.jpg"), "exif", dir.File("e")), ExifMarker());
    EXPECT_EQ(MagickInfo(dir.File("out.jpg"), "", "%[EXIF:Artist]"), "The Mirrowen authors");
}

// PNG stores its integers with the highest byte first: 45455, or 0xB18F, becomes 0, 0, 177, 143.
Bytes BigEndianNumbers(std::initializer_list<std::uint32_t> numbers) {
    Bytes bytes;
    for (std::uint32_t n : numbers) {
        mirrowen_test::PutBigEndian32(&bytes, n);
    }
    return bytes;
}

struct Chunks {
    const char* name;
    // Use each chunk type at most once per case, as the test looks for a single chunk of each type
    // in the output.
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
        // Fails if the chunk is missing, changed or written twice.
        EXPECT_EQ(mirrowen_test::PngChunks(out, chunk.type), std::vector<Bytes>{chunk.data})
            << chunk.type;
    }
}

// The chromaticities of sRGB and of another RGB space, x 100000: white x and
// y, then red, green and blue.
const Bytes kSrgbChromaticities =
    BigEndianNumbers({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
// Only green differs from sRGB, (0.21, 0.71) in place of (0.30, 0.60), so an output that was
// simply given sRGB's values would not pass.
const Bytes kWideChromaticities =
    BigEndianNumbers({31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000});

// gAMA holds the exponent x 100000: 45455 is 1/2.2, which goes with sRGB, and 100000 is linear.
// The second case has no sRGB chunk, so its gamma and chromaticities must survive on their own.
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
    // An ImageMagick format escape, read from the source as well as from the output.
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
    // Makes sure the source really has the property first, so that a mismatch after the conversion
    // is down to the conversion.
    ASSERT_EQ(MagickInfo(source, "", c.property), c.value);
    std::string err;
    ASSERT_EQ(Convert(source, dir.File("out.tif"), &err), 0) << err;
    EXPECT_EQ(MagickInfo(dir.File("out.tif"), "", c.property), c.value);
}

// The straight alpha case needs no option beyond the ramp, while the premultiplied one asks for
// associated alpha. Having both shows that the kind is carried over and not set to one fixed
// value.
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
    // ImageMagick estimates this from the file's quantisation tables. The source is a PNG, so the
    // quality cannot have been taken over from the input.
    EXPECT_EQ(MagickInfo(dir.File("out.jpg"), "", "%Q"), "95");
    // Equal factors for all three components mean that colour is stored at the full resolution of
    // brightness.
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
    // Built from iterators because PNG data contains zero bytes, at which a C string would end.
    std::istringstream in(std::string(png.begin(), png.end()));
    std::ostringstream out;
    std::ostringstream err;
    mirrowen_cli::Arguments args = {"convert", "-", "-"};
    args.insert(args.end(), kSettings.begin(), kSettings.end());
    // Called directly so that the test can supply its own streams. The name "-" has no extension
    // to tell the format by, yet the output must still be PNG.
    ASSERT_EQ(mirrowen_cli::RunMirrowen(args, mirrowen_cli::Console{in, out, err, false}), 0)
        << err.str();
    const Bytes expected = FileBytes(dir.File("out.png"));
    EXPECT_EQ(out.str(), std::string(expected.begin(), expected.end()));
}

struct Refused {
    const char* name;
    const char* extension;  // "cut-png" and so on: the chart cut off, in that format
    // Not used for cut files. Being a plain pointer, it cannot keep a string joined at run time
    // from kVaryingAlpha, so the rows below spell the alpha options out.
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
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix:
    // "cut-jpg" gives the format "jpg".
    const bool cut = extension.rfind("cut-", 0) == 0;
    const std::string format = cut ? extension.substr(4) : extension;
    if (!Supported("x." + format) || !Supported(std::string("x.") + c.output)) {
        GTEST_SKIP() << "this build lacks the format's library";
    }
    ScratchDirectory dir;
    std::string source;
    if (cut) {
        source = dir.File("source." + format);
        // The chart command writes the format itself, going by the extension, so ImageMagick plays
        // no part in the cut cases.
        ASSERT_EQ(RunCommand({"chart", "-q", source}), 0);
        Bytes whole = FileBytes(source);
        // Multiplied before dividing, as 2 / 3 in integers would be 0 and leave an empty file.
        whole.resize(whole.size() * 2 / 3);
        mirrowen_test::WriteBytes(source, whole);
    } else {
        source = MakeInput(dir, Input{c.extension, c.options}, "source");
    }
    const std::string output = dir.File(std::string("out.") + c.output);
    std::string err;
    EXPECT_EQ(Convert(source, output, &err), 1);
    // The message must begin with this text, naming both files, and the reason may follow anywhere
    // after it.
    EXPECT_EQ(err.rfind("mirrowen convert: cannot convert " + source + " to " + output + ": ", 0),
              0u)
        << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    // The first line break must be the last character. Empty text would match too, npos being
    // equal to 0 - 1, so it is the check of the beginning above that demands a message.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Orientation 2 is TopRight, 6 is RightTop and 8 is LeftBottom. CMYK and two-page files are
// refused even when the output has the input's format. Premultiplied alpha gets its own reason
// only for PNG; for JPEG the lack of any alpha channel is what is reported.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageRefusalTest,
    ::testing::Values(
        Refused{"png_16_bit", "png", "-depth 16 PNG48:", "png",
                "source.png has 16 bits per channel"},
        Refused{"tiff_16_bit", "tif", "-depth 16 ", "png", "16-bit samples"},
        Refused{"jpeg_cmyk", "jpg", "-colorspace CMYK ", "jpg", "is a CMYK image"},
        Refused{"tiff_cmyk", "tif", "-colorspace CMYK ", "tif", "is a CMYK image"},
        Refused{"tiff_two_pages", "tif", "-duplicate 1 ", "tif", "has 2 pages"},
        Refused{"alpha_to_jpeg", "png", "-alpha set -channel A -fx 'i/w' +channel PNG32:", "jpg",
                "JPEG has no alpha channel"},
        Refused{"alpha_to_bitmap", "png", "-alpha set -channel A -fx 'i/w' +channel PNG32:", "bmp",
                "bitmap has no alpha channel"},
        Refused{"cut_png", "cut-png", "", "png", "is not a PNG image libpng can read"},
        Refused{"cut_jpeg", "cut-jpg", "", "png", "is cut short or damaged"},
        Refused{"cut_tiff", "cut-tif", "", "png", "libtiff"},
        // A TIFF stored turned or mirrored is written only as TIFF.
        Refused{"tiff_turned_to_png", "tif", "-orient RightTop ", "png",
                "the input is stored turned or mirrored (orientation 6), which only TIFF can keep"},
        Refused{"tiff_mirrored_to_jpeg", "tif", "-orient TopRight ", "jpg",
                "the input is stored turned or mirrored (orientation 2), which only TIFF can keep"},
        Refused{"tiff_turned_to_bitmap", "tif", "-orient LeftBottom ", "bmp",
                "the input is stored turned or mirrored (orientation 8), which only TIFF can keep"},
        // Premultiplied alpha: PNG cannot hold it, JPEG and bitmaps hold no alpha.
        Refused{"tiff_premultiplied_to_png", "tif",
                "-alpha set -channel A -fx 'i/w' +channel -define tiff:alpha=associated ", "png",
                "the input's alpha is premultiplied, which PNG cannot hold; write TIFF instead"},
        Refused{"tiff_premultiplied_to_jpeg", "tif",
                "-alpha set -channel A -fx 'i/w' +channel -define tiff:alpha=associated ", "jpg",
                "JPEG has no alpha channel to keep the input's in; write PNG or TIFF instead"}),
    [](const ::testing::TestParamInfo<Refused>& p) { return p.param.name; });

}  // namespace
