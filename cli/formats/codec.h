// SPDX-License-Identifier: MIT
// One reader and one writer per image format, behind one interface, and the
// table of the codecs this build has.
#ifndef MIRROWEN_CLI_FORMATS_CODEC_H
#define MIRROWEN_CLI_FORMATS_CODEC_H

#include <string>
#include <vector>

#include "cli/common/bytes.h"
#include "cli/formats/image.h"
#include "cli/formats/image_format.h"

namespace mirrowen_cli {

// One format's reader and writer. Both return false with a one-line
// `*refusal` saying what stands in the way ("has 16 bits per channel; ...").
// The writer adds to `*notes` what it could not keep.
struct ImageCodec {
    ImageFormat format;
    bool (*read)(const Bytes& file, Image* image, std::string* refusal);
    bool (*write)(const Image& image, Bytes* file, std::vector<std::string>* notes,
                  std::string* refusal);
};

// The codec of `format`, or null when the command was built without the
// library for it.
const ImageCodec* FindCodec(ImageFormat format);

// The formats this build reads and writes, as "bitmap, PNG, JPEG, TIFF".
std::string AvailableFormats();

}  // namespace mirrowen_cli

#endif
