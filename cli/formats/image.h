// SPDX-License-Identifier: MIT
// An image decoded from a file: 8-bit red, green and blue samples (and an
// alpha sample), with what the file said about them.
#ifndef MIRROWEN_CLI_FORMATS_IMAGE_H
#define MIRROWEN_CLI_FORMATS_IMAGE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/common/bytes.h"
#include "cli/formats/resolution.h"

namespace mirrowen_cli {

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool alpha = false;          // a fourth sample per pixel, after blue
    bool premultiplied = false;  // the colour samples are multiplied by alpha
    Bytes samples;               // rows top-down, red green blue [alpha], no padding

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
    // "8-bit gray written as RGB", say.
    std::vector<std::string> notes;
};

}  // namespace mirrowen_cli

#endif
