// SPDX-License-Identifier: MIT
// An image's colours converted by the library's in-memory converter.
#ifndef MIRROWEN_CLI_CONVERT_PIXEL_PASS_H
#define MIRROWEN_CLI_CONVERT_PIXEL_PASS_H

#include <cstdint>
#include <string>

#include "cli/formats/image.h"
#include "mirrowen.h"

namespace mirrowen_cli {

// Converts the red, green and blue samples of `image` with BmpBufferConvert
// at `cct` and `factors` (which it may change as BmpBufferConvert does: a red
// factor of 0 becomes 1, 1, 1); alpha samples stay as they are. Each pixel
// gets exactly the bytes a 24-bit bitmap's pixel of the same colour gets.
// False with `*refusal` when the library refuses.
bool ConvertImagePixels(Image* image, RgbTriple* factors, std::int32_t cct, std::string* refusal);

}  // namespace mirrowen_cli

#endif
