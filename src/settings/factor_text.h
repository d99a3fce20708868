// SPDX-License-Identifier: MIT
// The number at the start of a factor's registry text.
#ifndef MIRROWEN_SETTINGS_FACTOR_TEXT_H
#define MIRROWEN_SETTINGS_FACTOR_TEXT_H

#include <cstddef>

namespace mirrowen {

// Reads `length` UTF-16 units of `text` as a double, the way a wide string
// stream extracts one in the classic locale, whatever the process's global
// locale: leading white space skipped, '.' as the decimal point, no digit
// grouping, whatever follows the number ignored, 0 when no number starts
// the text. Returns true with `*value` set, or false with `*value`
// untouched when no working storage could be had.
bool ParseFactorText(const char16_t* text, std::size_t length, double* value) noexcept;

}  // namespace mirrowen

#endif
