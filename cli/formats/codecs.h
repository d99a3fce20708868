// SPDX-License-Identifier: MIT
// The codecs of the formats read and written through their libraries, each
// defined beside its decoder and encoder, for the table in codec_table.cpp.
// Those whose library is not built in are missing.
#ifndef MIRROWEN_CLI_FORMATS_CODECS_H
#define MIRROWEN_CLI_FORMATS_CODECS_H

#include "cli/formats/core/codec.h"

namespace mirrowen_cli {

extern const ImageCodec kPngCodec;
extern const ImageCodec kJpegCodec;
extern const ImageCodec kTiffCodec;

}  // namespace mirrowen_cli

#endif
