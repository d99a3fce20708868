// SPDX-License-Identifier: MIT
// What the decoders and encoders check alike: the size of an image against
// the formats' bounds and the pixel limit, and whether an ICC profile
// describes gray (a profile an RGB image cannot carry).
#ifndef MIRROWEN_CLI_FORMATS_CORE_READER_CHECKS_H
#define MIRROWEN_CLI_FORMATS_CORE_READER_CHECKS_H

#include <cstdint>
#include <string>

#include "cli/common/bytes.h"
#include "cli/formats/core/image_info.h"
#include "convert/bitmap_layout.h"

namespace mirrowen_cli {

// Width and height are each at most this many pixels, as for bitmaps.
constexpr std::int32_t kMaxImageDimension = mirrowen::kMaxBitmapDimension;

// For an image of a format that cannot be empty (PNG, JPEG, TIFF): a
// refusal for no pixels, a width or height above kMaxImageDimension, or
// more pixels than `maxPixels`; "" when none applies.
std::string SizeRefusal(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels);

// The pixel limit alone (for bitmaps, whose other bounds the bitmap layout
// checks), or "".
std::string PixelLimitRefusal(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels);

// For an encoder of `formatName` files, which cannot hold an image without
// pixels: the refusal for such an image, or "".
std::string EmptyImageRefusal(const char* formatName, const ImageInfo& info);

bool IsGrayProfile(const Bytes& profile);

}  // namespace mirrowen_cli

#endif
