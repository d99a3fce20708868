// SPDX-License-Identifier: MIT
// The codecs this build has, one for each format whose library it was made
// with.
#ifndef MIRROWEN_CLI_FORMATS_CODEC_TABLE_H
#define MIRROWEN_CLI_FORMATS_CODEC_TABLE_H

#include <string>

#include "cli/formats/core/codec.h"
#include "cli/formats/core/image_format.h"

namespace mirrowen_cli {

// The codec of `format`, or null when the command was built without the
// library for it.
const ImageCodec* FindCodec(ImageFormat format);

// The formats this build reads and writes, as "bitmap, PNG, JPEG, TIFF".
std::string AvailableFormats();

}  // namespace mirrowen_cli

#endif
