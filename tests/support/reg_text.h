// SPDX-License-Identifier: MIT
// The text of .reg files for tests, with the settings' names taken from
// settings/settings_keys.h, and UTF-16 as the registry and regedit use it.
#ifndef MIRROWEN_TESTS_SUPPORT_REG_TEXT_H
#define MIRROWEN_TESTS_SUPPORT_REG_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_keys.h"

namespace mirrowen_test {

// ASCII text of the header's names as a std::string.
std::string Ascii(std::u16string_view text);

// "HKEY_CURRENT_USER\SOFTWARE\...": the full name of the settings key of
// `hive`, as regedit shows it.
std::string KeyName(mirrowen::Hive hive);

// "[HKEY_CURRENT_USER\SOFTWARE\...]": the section line of `key` (by default
// the settings key of `hive`) in `hive`, without a line end.
std::string Section(mirrowen::Hive hive);
std::string Section(mirrowen::Hive hive, std::u16string_view key);

// "\"NAME\"": a value's name as a value line starts with it.
std::string Name(std::u16string_view name);

// "\"NAME\"=dword:00000064" and "\"NAME\"=\"0.5\"": value lines as regedit
// writes them, without a line end.
std::string DwordLine(std::u16string_view name, std::uint32_t value);
std::string TextLine(std::u16string_view name, const std::string& text);

// ASCII text as UTF-16LE with its byte-order mark, as regedit saves a file.
std::string Utf16File(const std::string& ascii);

// The UTF-16LE bytes of `text`, without a terminating zero.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text);

}  // namespace mirrowen_test

#endif
