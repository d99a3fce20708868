// SPDX-License-Identifier: MIT
// What a file says about its image besides the pixels: the size, whether
// there is an alpha channel, in which order the rows come, and the
// metadata that the formats keep.
#ifndef MIRROWEN_CLI_FORMATS_CORE_IMAGE_INFO_H
#define MIRROWEN_CLI_FORMATS_CORE_IMAGE_INFO_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/common/bytes.h"
#include "cli/formats/core/resolution.h"

namespace mirrowen_cli {

// Orientation 1: the rows are shown as stored, the first at the top.
constexpr std::uint16_t kUprightOrientation = 1;

struct ImageInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool alpha = false;          // a fourth sample per pixel
    bool premultiplied = false;  // the colour samples are multiplied by alpha
    bool bottomUp = false;       // the rows come bottom row first (bitmaps)

    Bytes iccProfile;         // empty for none
    std::string iccName;      // the profile's name in a PNG file
    Resolution resolution;
    Bytes exif;               // Exif data (a TIFF structure), empty for none
    // Exif data found but too large to keep (exif_orientation.h): its size,
    // 0 for none; its orientation is kept.
    std::uint64_t exifDroppedBytes = 0;
    // How to show the rows, as TIFF and Exif number it: from a TIFF file's
    // Orientation tag or the Exif data's.
    std::uint16_t orientation = kUprightOrientation;

    // Kept for writing the same format again.
    std::vector<std::pair<int, Bytes>> jpegMarkers;  // APPn markers besides JFIF, ICC, Exif
    int pngIntent = -1;           // sRGB chunk; -1 none
    std::int32_t pngGamma = 0;    // gAMA chunk x 100000; 0 none
    std::vector<std::int32_t> pngChromaticities;  // cHRM chunk x 100000: eight numbers
    std::uint16_t tiffCompression = 0;  // 0 none known

    // How the samples were made from the file's, for the report:
    // "8-bit gray written as RGB", say.
    std::vector<std::string> notes;
};

}  // namespace mirrowen_cli

#endif
