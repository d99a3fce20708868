// SPDX-License-Identifier: MIT
// Why a bitmap is not converted, in words: the reason its header gives, by
// the library's own examination of it, or what a result of BmpPathConvert
// means for the files at hand.
#ifndef MIRROWEN_CLI_CONVERT_BITMAP_REFUSAL_H
#define MIRROWEN_CLI_CONVERT_BITMAP_REFUSAL_H

#include <cstdint>
#include <optional>
#include <string>

#include "convert/bitmap_layout.h"

namespace mirrowen_cli {

// Why the converter refuses a file called `name` with this layout (such as
// "in.bmp is a 32-bit bitmap; only uncompressed 24-bit bitmaps can be
// converted"), or "" when it converts it.
std::string BitmapRefusalText(const std::string& name, const mirrowen::BitmapLayout& layout);

// What the command learnt of a source's start before BmpPathConvert read
// it: the layout of its first bytes, or, when it could not read them, why
// not (in the system's words).
struct SourceExamination {
    std::optional<mirrowen::BitmapLayout> layout;  // none: not examined
    std::string unread;                            // why not, when not examined
};

// What a failed BmpPathConvert of the source called `name` means. For -1
// the reason the examined header gives, or the reason the source could not
// be examined; for 13 that the destination is the source when `sameFile`
// (the command's own look at the two paths), otherwise access denied; for
// the rest, and a -1 that the header does not explain, PathResultText.
std::string PathFailureText(const std::string& name, const SourceExamination& examination,
                            std::int32_t result, bool sameFile);

}  // namespace mirrowen_cli

#endif
