// SPDX-License-Identifier: MIT
// Images that the command converts besides bitmap files, in memory: 8-bit
// red, green and blue samples (and an alpha sample, kept untouched), with
// what the file said about them, behind one reader and writer per format.
#ifndef MIRROWEN_CLI_FORMATS_IMAGE_H
#define MIRROWEN_CLI_FORMATS_IMAGE_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/common/bytes.h"

namespace mirrowen_cli {

enum class ImageFormat { kBitmap, kPng, kJpeg, kTiff };

// "bitmap", "PNG", "JPEG", "TIFF".
const char* FormatName(ImageFormat format);

// The library that reads and writes the format: "libpng", ...
const char* FormatLibrary(ImageFormat format);

// The format of a file from its first bytes: PNG, JPEG and TIFF by their
// signatures; anything else is taken for a bitmap, which the library's file
// converter judges.
ImageFormat SniffFormat(const Bytes& start);

// The format that a file name's extension asks for, in any case: .bmp and
// .dib, .png, .jpg, .jpeg, .jpe and .jfif, .tif and .tiff. Nothing for other
// extensions and for none.
std::optional<ImageFormat> FormatFromName(const std::string& path);

// Pixels per unit of length, or only their ratio, or nothing.
struct Resolution {
    enum class Unit { kNone, kAspectOnly, kPerInch, kPerCentimetre, kPerMetre };
    Unit unit = Unit::kNone;
    double x = 0.0;
    double y = 0.0;
};

// The same resolution per inch, centimetre or metre; x and y are 0 for
// kNone and kAspectOnly.
Resolution ResolutionIn(const Resolution& resolution, Resolution::Unit unit);

// A resolution value rounded for a file field that holds whole numbers up
// to `largest`; 0 (unknown) for a value that does not fit.
std::uint32_t WholeResolution(double value, std::uint32_t largest);

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool alpha = false;       // a fourth sample per pixel, after blue
    bool premultiplied = false;  // the colour samples are multiplied by alpha
    Bytes samples;            // rows top-down, red green blue [alpha], no padding

    Bytes iccProfile;         // empty for none
    std::string iccName;      // the profile's name in a PNG file
    Resolution resolution;
    Bytes exif;               // Exif data (a TIFF structure), empty for none
    std::uint16_t orientation = 1;  // how to show the rows, as TIFF and Exif number it

    // Kept for writing the same format again.
    std::vector<std::pair<int, Bytes>> jpegMarkers;  // APPn markers besides JFIF, ICC, Exif
    int pngIntent = -1;           // sRGB chunk; -1 none
    std::int32_t pngGamma = 0;    // gAMA chunk x 100000; 0 none
    std::vector<std::int32_t> pngChromaticities;  // cHRM chunk x 100000: eight numbers
    std::uint16_t tiffCompression = 0;  // 0 none known

    // How the samples were made from the file's, for the report:
    // "8-bit gray expanded to RGB", say.
    std::vector<std::string> notes;
};

// Width and height are each at most this many pixels, as for bitmaps.
constexpr std::int32_t kMaxImageDimension = 100000;

// One format's reader and writer. Both return false with a one-line
// `*refusal` saying what stands in the way ("has 16 bits per channel; ...").
// The writer adds to `*notes` what it could not keep.
struct ImageCodec {
    ImageFormat format;
    bool (*read)(const Bytes& file, Image* image, std::string* refusal);
    bool (*write)(const Image& image, Bytes* file, std::vector<std::string>* notes,
                  std::string* refusal);
};

// The codec of `format`, or null when the command was built without the
// library for it.
const ImageCodec* FindCodec(ImageFormat format);

// The formats this build reads and writes, as "bitmap, PNG, JPEG, TIFF".
std::string AvailableFormats();

// Codecs of each format; those whose library is not built in are missing.
extern const ImageCodec kBitmapCodec;
extern const ImageCodec kPngCodec;
extern const ImageCodec kJpegCodec;
extern const ImageCodec kTiffCodec;

// Helpers for the readers: rows of gray (with alpha) samples as RGB(A), and
// whether an ICC profile describes gray (whose profile an RGB image cannot
// carry).
void AppendGrayAsRgb(const std::uint8_t* gray, std::int32_t width, bool alpha, Bytes* samples);
bool IsGrayProfile(const Bytes& profile);

// A refusal for a width or height above kMaxImageDimension, or "".
std::string SizeRefusal(std::uint64_t width, std::uint64_t height);

}  // namespace mirrowen_cli

#endif
