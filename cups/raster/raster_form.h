// SPDX-License-Identifier: MIT
// The raster forms that libcups reads, told apart by their first bytes, and
// the form the filter writes.
//
//   CUPS raster v1   "RaSt" (or "tSaR", written on a little-endian machine),
//                    420-byte page headers, pixels as they are
//   CUPS raster v2   "RaS2"/"2SaR", 1796-byte headers, compressed lines
//   CUPS raster v3   "RaS3"/"3SaR", 1796-byte headers, pixels as they are
//   PWG raster       "RaS2" with "PwgRaster" heading each header, big-endian
//   Apple raster     "UNIRAST\0" and a 4-byte page count, 32-byte headers,
//                    compressed lines, big-endian
#ifndef MIRROWEN_CUPS_RASTER_RASTER_FORM_H
#define MIRROWEN_CUPS_RASTER_RASTER_FORM_H

#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirrowen_filter {

enum class RasterForm { kCupsV1, kCupsV2, kCupsV3, kPwg, kApple };

// The bytes that open every stream of a form: 4, or 12 for Apple raster.
constexpr std::size_t kSyncBytes = 4;
constexpr std::size_t kAppleStartBytes = 12;
constexpr std::size_t kMaxStartBytes = kAppleStartBytes;

// What a stream's first bytes say.
struct StreamStart {
    RasterForm form = RasterForm::kCupsV2;
    bool bigEndian = true;  // the order of the headers' numbers and 16-bit samples
    std::uint8_t bytes[kMaxStartBytes] = {};
    std::size_t size = 0;  // of `bytes`: kSyncBytes or kAppleStartBytes
};

// Recognises the first four bytes of a stream. Returns false when they
// start no form. `*start` then needs the rest of its bytes for Apple
// raster (StartBytes).
bool RecogniseSync(const std::uint8_t* sync, StreamStart* start);

// How many bytes open a stream of `form`.
std::size_t StartBytes(RasterForm form);

// Whether the whole start of an Apple raster stream names it: "UNIRAST"
// and a zero byte (the page count follows).
bool AppleStartIsWhole(const StreamStart& start);

// Whether the stream's first page header names PWG raster: "PwgRaster" and
// a zero byte in its first bytes, in a big-endian version 2 stream.
bool NamesPwgRaster(const StreamStart& start, const std::uint8_t* header, std::size_t size);

// The size of each page header in `form`.
std::size_t HeaderBytes(RasterForm form);

// Whether the lines of `form` are compressed (line repeats and runs).
bool Compressed(RasterForm form);

// The byte order libcups writes `form` in on this machine: big-endian for
// PWG and Apple raster, the machine's own for CUPS raster.
bool WritesBigEndian(RasterForm form);

// libcups's mode for writing `form`; version 1 is written as version 3,
// its successor with the same uncompressed lines.
cups_mode_t WriteMode(RasterForm form);

// The form to write: PWG raster for a FINAL_CONTENT_TYPE of
// image/pwg-raster, Apple raster for image/urf, and otherwise (a driver
// follows, or no type is given) the form of the input, version 1 as 3.
RasterForm ChooseOutputForm(const char* finalContentType, RasterForm input);

// "PWG raster", "CUPS raster v2", ... for messages.
std::string FormName(RasterForm form);

}  // namespace mirrowen_filter

#endif
