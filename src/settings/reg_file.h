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

// Where a part of the file lies, for a writer that changes it and keeps
// everything else: its first and last line, counted from 1, and byte
// offsets into the file. `begin` is the first byte of the first line, `end`
// the first byte of the last line's line end (CR LF, LF, or a CR ending the
// file), `next` the first byte after that line end (`end` again when the
// file ends without one).
struct RegFileSpan {
    std::size_t firstLine = 0;
    std::size_t lastLine = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

// One value line: its name (empty for the default value "@"), its registry
// type and the bytes Windows stores for it; `span` covers its continuation
// lines too.
struct RegFileValue {
    std::u16string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    RegFileSpan span;
};

// One key section with its values in file order. A key may have several
// sections; later values replace earlier ones of the same name. `span` is
// the section line.
struct RegFileKey {
    std::u16string path;  // below the hive, without the hive's name
    std::vector<RegFileValue> values;
    RegFileSpan span;
};

using RegFileKeys = std::vector<RegFileKey>;

enum class RegFileEncoding {
    kUtf8,          // no byte-order mark
    kUtf8WithMark,  // EF BB BF first
    kUtf16Le,       // FF FE first, as regedit saves a file
};

// What a file is made of besides its keys: its encoding and header line,
// and for a file that does not follow the format, the line of the first
// fault (counted from 1) and what is wrong there.
struct RegFileLayout {
    RegFileEncoding encoding = RegFileEncoding::kUtf8;
    RegFileSpan header;
    std::size_t faultLine = 0;
    const char* fault = nullptr;  // static text; null for a file that parses
};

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
// false for bytes that do not follow the format. With `layout`, also tells
// what RegFileLayout holds. May throw std::bad_alloc.
bool ParseRegFile(const std::uint8_t* bytes, std::size_t size, std::u16string_view hive,
                  RegFileKeys* keys, RegFileLayout* layout = nullptr);

// Key paths and value names compare as on Windows, without regard to the case
// of letters (ASCII letters here).
bool SameRegistryName(std::u16string_view a, std::u16string_view b);

}  // namespace mirrowen

#endif
