// SPDX-License-Identifier: MIT
// A bitmap converted into a bitmap of its own form, front to back, a band
// of rows at a time: every byte before the pixel data offset as read, but
// a palette's colours converted; the rows' colours converted with their
// padding, a 16- or 32-bit pixel's other bits (alpha, unused) and a
// palette image's indices as they were (RLE data checked and copied); the
// bytes after the rows up to the end of a colour profile, and on as far as
// the file header's size counts them; nothing after. For a 24-bit bottom-up
// file these are the bytes that BmpPathConvert writes.
#ifndef MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_REWRITE_H
#define MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_REWRITE_H

#include <string>

#include "cli/common/byte_sink.h"
#include "cli/formats/core/byte_source.h"
#include "cli/formats/core/codec.h"
#include "cli/formats/core/pixel_band.h"

namespace mirrowen_cli {

// Reads the bitmap in `source` from its start and writes it to `sink`, its
// colours converted by `pass`. False with `*refusal`, to follow the
// input's name, when the file is refused or cannot be read, or, standing
// alone, when the pass refuses; with the sink's error() set when writing
// failed.
bool RewriteBitmap(ByteSource& source, ByteSink& sink, const DecodeOptions& options,
                   PixelPass& pass, std::string* refusal);

}  // namespace mirrowen_cli

#endif
