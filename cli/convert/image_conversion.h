// SPDX-License-Identifier: MIT
// An image read by one format's decoder, its colours converted by the
// library a band of rows at a time, and written by another format's
// encoder, so that memory stays a few bands whatever the image's size.
// Where the two formats store their rows in opposite orders (bitmaps bottom
// row first), the rows go through a scratch file and come back reversed.
#ifndef MIRROWEN_CLI_CONVERT_IMAGE_CONVERSION_H
#define MIRROWEN_CLI_CONVERT_IMAGE_CONVERSION_H

#include <string>
#include <vector>

#include "cli/common/byte_sink.h"
#include "cli/convert/conversion.h"
#include "cli/formats/core/byte_source.h"
#include "cli/formats/core/codec.h"

namespace mirrowen_cli {

// What a conversion reports besides its result.
struct ConversionNotes {
    std::vector<std::string> notes;     // what changed beyond the colours
    std::vector<std::string> warnings;  // what the output cannot keep
};

// Whether the encoder of `to` needs, before the pixels, metadata that `from`
// may store after them: the decoder must then look ahead, on a source it
// can seek in.
bool NeedsMetadataFirst(const ImageCodec& from, const ImageCodec& to);

// Whether converting from `from` to `to` needs a source that can be sought
// in: one that a pipe's bytes are first copied into.
bool NeedsSeeking(const ImageCodec& from, const ImageCodec& to);

// The image in `source` (from its start), in the format of `from`, written
// to `sink` in the format of `to`, its colours converted as `conversion`
// says. False with a one-line `*refusal` that names `inputName` where the
// input is at fault, or with the sink's error() set when writing failed.
bool ConvertImage(ByteSource& source, const ImageCodec& from, const ImageCodec& to,
                  ByteSink& sink, const Conversion& conversion, const std::string& inputName,
                  ConversionNotes* notes, std::string* refusal);

// Reads the whole image in `source` as ConvertImage would, writing nothing:
// false with `*refusal` for what it would refuse.
bool CheckImage(ByteSource& source, const ImageCodec& codec, const Conversion& conversion,
                const std::string& inputName, std::string* refusal);

// Why this build cannot read or write `format`, or "" when it can.
std::string MissingCodec(ImageFormat format, bool reading, const std::string& inputName);

}  // namespace mirrowen_cli

#endif
