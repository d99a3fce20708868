// SPDX-License-Identifier: MIT
// Bitmap files in every form the command reads, as a codec: decoded a band
// of rows at a time and written back in their own form or the standard
// 24-bit one.
#ifndef MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_CODEC_H
#define MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_CODEC_H

#include "cli/formats/core/codec.h"

namespace mirrowen_cli {

extern const ImageCodec kBitmapCodec;

}  // namespace mirrowen_cli

#endif
