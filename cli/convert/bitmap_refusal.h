// SPDX-License-Identifier: MIT
// Why BmpPathConvert refused a file, in words: the command examines the
// file's header with the converter's own examination.
#ifndef MIRROWEN_CLI_CONVERT_BITMAP_REFUSAL_H
#define MIRROWEN_CLI_CONVERT_BITMAP_REFUSAL_H

#include <cstdint>
#include <string>

#include "convert/bitmap_layout.h"

namespace mirrowen_cli {

// What a failed BmpPathConvert of `source` means: for -1, the reason the
// file's header gives when it gives one (such as "in.bmp is a 32-bit
// bitmap; only uncompressed 24-bit bitmaps can be converted"); otherwise
// PathResultText(result).
std::string PathFailureText(const std::string& source, std::int32_t result);

// Why the converter refuses a file called `name` with this layout, or ""
// when it converts it.
std::string BitmapRefusalText(const std::string& name, const mirrowen::BitmapLayout& layout);
// The same for a source at `path` that messages call `name` (a temporary
// copy of standard input, say).
std::string PathFailureText(const std::string& path, const std::string& name,
                            std::int32_t result);

}  // namespace mirrowen_cli

#endif
