// SPDX-License-Identifier: MIT
// Why BmpPathConvert refused a file, in words: the command examines the
// file's header with the converter's own examination.
#ifndef MIRROWEN_CLI_BITMAP_REFUSAL_H
#define MIRROWEN_CLI_BITMAP_REFUSAL_H

#include <cstdint>
#include <string>

namespace mirrowen_cli {

// What a failed BmpPathConvert of `source` means: for -1, the reason the
// file's header gives when it gives one (such as "in.bmp is a 32-bit
// bitmap; only uncompressed 24-bit bitmaps can be converted"); otherwise
// PathResultText(result).
std::string PathFailureText(const std::string& source, std::int32_t result);

}  // namespace mirrowen_cli

#endif
