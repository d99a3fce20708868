// SPDX-License-Identifier: MIT
// Registry export files (.reg), the text that stands in for a hive where
// there is no Windows registry.
#ifndef MIRROWEN_SETTINGS_REG_FILE_H
#define MIRROWEN_SETTINGS_REG_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirrowen {

// One value line: its name (empty for the default value "@"), its registry
// type and the bytes Windows stores for it.
struct RegFileValue {
    std::u16string name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

// One key section with its values in file order. A key may have several
// sections; later values replace earlier ones of the same name.
struct RegFileKey {
    std::u16string path;  // below the hive, without the hive's name
    std::vector<RegFileValue> values;
};

using RegFileKeys = std::vector<RegFileKey>;

// Parses the bytes of a .reg file: UTF-8 (with or without a byte-order mark)
// or UTF-16LE after the mark FF FE; the first non-empty line
// "Windows Registry Editor Version 5.00" or "REGEDIT4"; sections
// "[HIVE\path]" and value lines "name"=... or @=... with dword:, "text",
// hex: and hex(N): data, hex lists continued with a trailing backslash;
// ';' comment lines and blank lines; LF or CRLF line ends.
//
// Sections of a hive other than `hive` (say u"HKEY_CURRENT_USER") and
// deletion sections "[-...]" are checked for form and then ignored.
// Returns true with the file's sections of `hive` appended to `keys`, or
// false for bytes that do not follow the format. May throw std::bad_alloc.
bool ParseRegFile(const std::uint8_t* bytes, std::size_t size, std::u16string_view hive,
                  RegFileKeys* keys);

// Key paths and value names compare as on Windows, without regard to the case
// of letters (ASCII letters here).
bool SameRegistryName(std::u16string_view a, std::u16string_view b);

}  // namespace mirrowen

#endif
