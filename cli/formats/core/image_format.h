// SPDX-License-Identifier: MIT
// The image file formats: their names, their signatures and the file name
// extensions that ask for them.
#ifndef MIRROWEN_CLI_FORMATS_CORE_IMAGE_FORMAT_H
#define MIRROWEN_CLI_FORMATS_CORE_IMAGE_FORMAT_H

#include <cstddef>
#include <optional>
#include <string>

#include "cli/common/bytes.h"

namespace mirrowen_cli {

enum class ImageFormat { kBitmap, kPng, kJpeg, kTiff };

// "bitmap", "PNG", "JPEG", "TIFF".
const char* FormatName(ImageFormat format);

// The library that reads and writes the format: "libpng", ...
const char* FormatLibrary(ImageFormat format);

// Bytes of a file's start that SniffFormat looks at, at most.
constexpr std::size_t kSignatureBytes = 8;

// The format of a file from its first bytes: PNG, JPEG and TIFF by their
// signatures; anything else is taken for a bitmap, which the bitmap layout
// judges.
ImageFormat SniffFormat(const Bytes& start);

// The format that a file name's extension asks for, in any case: .bmp and
// .dib, .png, .jpg, .jpeg, .jpe and .jfif, .tif and .tiff. Nothing for other
// extensions and for none.
std::optional<ImageFormat> FormatFromName(const std::string& path);

}  // namespace mirrowen_cli

#endif
