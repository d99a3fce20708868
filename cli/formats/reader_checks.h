// SPDX-License-Identifier: MIT
// What the PNG, JPEG and TIFF readers check alike: the size of an image,
// and whether an ICC profile describes gray (a profile an RGB image cannot
// carry).
#ifndef MIRROWEN_CLI_FORMATS_READER_CHECKS_H
#define MIRROWEN_CLI_FORMATS_READER_CHECKS_H

#include <cstdint>
#include <string>

#include "cli/common/bytes.h"

namespace mirrowen_cli {

// Width and height are each at most this many pixels, as for bitmaps.
constexpr std::int32_t kMaxImageDimension = 100000;

// A refusal for no pixels or a width or height above kMaxImageDimension,
// or "".
std::string SizeRefusal(std::uint64_t width, std::uint64_t height);

bool IsGrayProfile(const Bytes& profile);

}  // namespace mirrowen_cli

#endif
