// SPDX-License-Identifier: MIT
// The orientation in Exif data: read from the first directory's Orientation
// entry (tag 0x0112), and written as Exif data of that one entry for a
// TIFF file's orientation going into PNG or JPEG. Exif data is a TIFF
// structure: "II" or "MM", 42, the offset of the first directory, whose
// entries are 12 bytes each (tag, type, count, value).
#ifndef MIRROWEN_CLI_FORMATS_CORE_EXIF_ORIENTATION_H
#define MIRROWEN_CLI_FORMATS_CORE_EXIF_ORIENTATION_H

#include <cstdint>
#include <string>

#include "cli/common/bytes.h"
#include "cli/formats/core/image_info.h"

namespace mirrowen_cli {

// The orientation (1 to 8) that `exif` gives; 0 when it has none or cannot
// be read.
std::uint16_t ExifOrientation(const Bytes& exif);

// Exif data that holds only `orientation`, in little-endian order.
Bytes OrientationExif(std::uint16_t orientation);

// Keeps `exif` as the image's Exif data, and the orientation it gives.
void KeepExif(Bytes exif, ImageInfo* image);

// The Exif data to write for `image`: its own, or for an image whose
// orientation came without it (a TIFF file's), that orientation alone;
// none for an upright image without Exif data.
Bytes ExifToWrite(const ImageInfo& image);

// For a message: "6, turned a quarter clockwise" (to be shown upright).
std::string OrientationText(std::uint16_t orientation);

}  // namespace mirrowen_cli

#endif
