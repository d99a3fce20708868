// SPDX-License-Identifier: MIT
// Each setting is applied to the bytes the previous one left, located afresh
// by the library's own parser, which also tells where every line lies; only
// the bytes of the lines that change are touched.
#include "settings/reg_file_writer.h"

#include <cstdio>

namespace mirrowen {

namespace {

std::string Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// ASCII text in the file's encoding.
RegFileBytes Encode(const std::string& text, RegFileEncoding encoding) {
    RegFileBytes bytes;
    for (char c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        if (encoding == RegFileEncoding::kUtf16Le) {
            bytes.push_back(0);
        }
    }
    return bytes;
}

std::size_t UnitSize(RegFileEncoding encoding) {
    return encoding == RegFileEncoding::kUtf16Le ? 2 : 1;
}

// Whether the code unit at `at` is the ASCII character `c`.
bool IsChar(const RegFileBytes& bytes, std::size_t at, RegFileEncoding encoding, char c) {
    const std::size_t unit = UnitSize(encoding);
    return at + unit <= bytes.size() && bytes[at] == static_cast<std::uint8_t>(c) &&
           (unit == 1 || bytes[at + 1] == 0);
}

// The line end that new lines get: the header line's when it has an LF,
// otherwise CR LF in UTF-16 files (as regedit writes them) and LF in others.
RegFileBytes LineEnd(const RegFileBytes& file, const RegFileLayout& layout) {
    const RegFileSpan& header = layout.header;
    const std::size_t unit = UnitSize(layout.encoding);
    if (header.next > header.end && IsChar(file, header.next - unit, layout.encoding, '\n')) {
        return RegFileBytes(file.begin() + static_cast<std::ptrdiff_t>(header.end),
                     file.begin() + static_cast<std::ptrdiff_t>(header.next));
    }
    return Encode(layout.encoding == RegFileEncoding::kUtf16Le ? "\r\n" : "\n", layout.encoding);
}

// What makes a line that ends at `end` without an LF (the last line of a
// file) a whole line: an LF after a lone CR, otherwise the file's line end.
RegFileBytes Terminator(const RegFileBytes& file, std::size_t end, const RegFileLayout& layout,
                        const RegFileBytes& lineEnd) {
    const std::size_t unit = UnitSize(layout.encoding);
    if (end >= unit && IsChar(file, end - unit, layout.encoding, '\n')) {
        return {};
    }
    if (end >= unit && IsChar(file, end - unit, layout.encoding, '\r')) {
        return Encode("\n", layout.encoding);
    }
    return lineEnd;
}

std::string QuotedName(const std::u16string& name) { return TextData(Ascii(name)); }

void Splice(RegFileBytes* file, std::size_t begin, std::size_t end, const RegFileBytes& with) {
    file->erase(file->begin() + static_cast<std::ptrdiff_t>(begin),
                file->begin() + static_cast<std::ptrdiff_t>(end));
    file->insert(file->begin() + static_cast<std::ptrdiff_t>(begin), with.begin(), with.end());
}

RegFileBytes Concat(std::initializer_list<RegFileBytes> parts) {
    RegFileBytes all;
    for (const RegFileBytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Applies one setting to `file`, a file that parses.
bool Apply(const RegFileSetting& setting, RegFileBytes* file, RegFileLayout* layout) {
    RegFileKeys keys;
    if (!ParseRegFile(file->data(), file->size(), setting.hive, &keys, layout)) {
        return false;
    }
    const RegFileKey* lastSection = nullptr;
    const RegFileValue* lastDefinition = nullptr;
    for (const RegFileKey& section : keys) {
        if (!SameRegistryName(section.path, setting.key)) {
            continue;
        }
        lastSection = &section;
        for (const RegFileValue& value : section.values) {
            if (SameRegistryName(value.name, setting.name)) {
                lastDefinition = &value;
            }
        }
    }
    const RegFileEncoding encoding = layout->encoding;
    const RegFileBytes lineEnd = LineEnd(*file, *layout);
    if (lastDefinition != nullptr) {
        // The value's line (and any continuation lines) rewritten in place,
        // with its indentation, its name as the file spells it and its line end.
        const RegFileSpan& span = lastDefinition->span;
        std::size_t indent = span.begin;
        while (IsChar(*file, indent, encoding, ' ') || IsChar(*file, indent, encoding, '\t')) {
            indent += UnitSize(encoding);
        }
        Splice(file, indent, span.end,
               Encode(QuotedName(lastDefinition->name) + "=" + setting.data, encoding));
        return true;
    }
    const RegFileBytes line = Encode(QuotedName(setting.name) + "=" + setting.data, encoding);
    if (lastSection != nullptr) {
        const RegFileSpan& after =
            lastSection->values.empty() ? lastSection->span : lastSection->values.back().span;
        Splice(file, after.next, after.next,
               Concat({Terminator(*file, after.next, *layout, lineEnd), line, lineEnd}));
        return true;
    }
    const RegFileBytes section =
        Encode("[" + Ascii(setting.hive) + "\\" + Ascii(setting.key) + "]", encoding);
    const std::size_t end = file->size();
    Splice(file, end, end,
           Concat({Terminator(*file, end, *layout, lineEnd), lineEnd, section, lineEnd, line,
                   lineEnd}));
    return true;
}

}  // namespace

std::string DwordData(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return text;
}

std::string TextData(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

bool SetRegFileValues(const std::optional<RegFileBytes>& file,
                      const std::vector<RegFileSetting>& settings, RegFileBytes* result,
                      RegFileLayout* layout) {
    RegFileBytes edited = file.value_or(Encode("Windows Registry Editor Version 5.00\n",
                                        RegFileEncoding::kUtf8));
    for (const RegFileSetting& setting : settings) {
        if (!Apply(setting, &edited, layout)) {
            return false;
        }
    }
    *result = std::move(edited);
    return true;
}

}  // namespace mirrowen
