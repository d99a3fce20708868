// SPDX-License-Identifier: MIT
// Exif data as the codecs keep and write it, with the orientation read from
// its first directory's Orientation entry (tag 0x0112), and written as Exif
// data of that one entry where the data itself cannot go (a TIFF file's
// orientation going into PNG or JPEG, Exif data too large for its place).
// Exif data is a TIFF structure: "II" or "MM", 42, the offset of the first
// directory, whose entries are 12 bytes each (tag, type, count, value).
#ifndef MIRROWEN_CLI_FORMATS_CORE_EXIF_ORIENTATION_H
#define MIRROWEN_CLI_FORMATS_CORE_EXIF_ORIENTATION_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/common/bytes.h"
#include "cli/formats/core/image_info.h"

namespace mirrowen_cli {

// The most bytes of Exif data that are kept: far more than a camera or an
// editor writes (a JPEG marker holds 64 KB). Larger data is dropped, its
// orientation kept, from what its first kExifHeadBytes give.
constexpr std::size_t kLargestExif = std::size_t{64} << 20;
constexpr std::size_t kExifHeadBytes = std::size_t{64} << 10;

// Whether `exif` starts as a TIFF structure does ("II*\0" or "MM\0*").
bool IsTiffData(const Bytes& exif);

// The orientation (1 to 8) that `exif` gives; 0 when it has none or cannot
// be read.
std::uint16_t ExifOrientation(const Bytes& exif);

// Exif data that holds only `orientation`, in little-endian order.
Bytes OrientationExif(std::uint16_t orientation);

// Keeps `exif` as the image's Exif data, and the orientation it gives;
// false, keeping nothing, when it is not TIFF data.
bool KeepExif(Bytes exif, ImageInfo* image);

// For Exif data of `size` bytes, more than kLargestExif, of which `head`
// is the start: keeps the orientation the start gives, and the size, so
// that an encoder can say what is not kept. False when it is not TIFF data.
bool KeepExifHead(const Bytes& head, std::uint64_t size, ImageInfo* image);

// The Exif data to write for `image` where at most `room` bytes fit, and
// `placeName` names the place ("a JPEG marker"): its own; the orientation
// alone for an image whose orientation came without Exif data (a TIFF
// file's), or whose Exif data is too large for the place or was too large
// to keep; none for an upright image without Exif data. `*warning` says
// what is not kept ("" when all is).
Bytes ExifToWrite(const ImageInfo& image, std::size_t room, const char* placeName,
                  std::string* warning);

// For a message: "6, turned a quarter clockwise" (to be shown upright).
std::string OrientationText(std::uint16_t orientation);

}  // namespace mirrowen_cli

#endif
