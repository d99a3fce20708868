// SPDX-License-Identifier: MIT
// Image files converted in memory: read with their format's library,
// converted by the library's BmpBufferConvert, written in the format asked
// for.
#ifndef MIRROWEN_CLI_CONVERT_IMAGE_CONVERSION_H
#define MIRROWEN_CLI_CONVERT_IMAGE_CONVERSION_H

#include <cstdint>
#include <string>
#include <vector>

#include "cli/common/bytes.h"
#include "cli/formats/image_format.h"
#include "mirrowen.h"

namespace mirrowen_cli {

// What a conversion applies.
struct Conversion {
    bool converts = true;  // false: colour follow is off, the colours stay
    std::int32_t cct = 0;
    RgbTriple factors = {1.0, 1.0, 1.0};
};

// `file`, an image in `from`, converted as `conversion` says and written in
// `to`. False with a one-line `*refusal` that names `inputName` where the
// input is at fault; `*notes` gets what changed beyond the colours.
bool ConvertImageFile(const Bytes& file, ImageFormat from, ImageFormat to,
                      const Conversion& conversion, const std::string& inputName, Bytes* result,
                      std::vector<std::string>* notes, std::string* refusal);

// Why this build cannot read or write `format`, or "" when it can.
std::string MissingCodec(ImageFormat format, bool reading, const std::string& inputName);

}  // namespace mirrowen_cli

#endif
