// SPDX-License-Identifier: MIT
// The codec of each format, defined beside its reader and writer, for the
// table in codec.cpp. Those whose library is not built in are missing.
#ifndef MIRROWEN_CLI_FORMATS_CODECS_H
#define MIRROWEN_CLI_FORMATS_CODECS_H

#include "cli/formats/codec.h"

namespace mirrowen_cli {

extern const ImageCodec kBitmapCodec;
extern const ImageCodec kPngCodec;
extern const ImageCodec kJpegCodec;
extern const ImageCodec kTiffCodec;

}  // namespace mirrowen_cli

#endif
