// SPDX-License-Identifier: MIT
#include "settings/reg_file.h"

#include <utility>

namespace mirrowen {

namespace {

constexpr std::uint32_t kTypeString = 1;  // REG_SZ
constexpr std::uint32_t kTypeBinary = 3;  // REG_BINARY
constexpr std::uint32_t kTypeDword = 4;   // REG_DWORD

using Line = std::u16string_view;

// Decodes UTF-8 strictly (no overlong forms, no surrogates, nothing past
// U+10FFFF) into UTF-16.
bool DecodeUtf8(const std::uint8_t* bytes, std::size_t size, std::u16string* text) {
    std::size_t i = 0;
    while (i < size) {
        const std::uint32_t lead = bytes[i];
        std::size_t length = 0;
        std::uint32_t point = 0;
        std::uint32_t lowest = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
            lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
            lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
            lowest = 0x10000;
        } else {
            return false;
        }
        if (length > size - i) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const std::uint32_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            text->push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            text->push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            text->push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return true;
}

// The file's text: UTF-16LE after FF FE, as regedit writes it, UTF-8 otherwise.
bool DecodeText(const std::uint8_t* bytes, std::size_t size, std::u16string* text) {
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        if (size % 2 != 0) {
            return false;  // a cut-off last character
        }
        text->reserve(size / 2 - 1);
        for (std::size_t i = 2; i < size; i += 2) {
            text->push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        }
        return true;
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
    }
    return DecodeUtf8(bytes, size, text);
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

Line Trim(Line line) {
    while (!line.empty() && IsBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

// The text split at LF, a CR before it dropped, each line trimmed.
std::vector<Line> SplitLines(const std::u16string& text) {
    std::vector<Line> lines;
    Line rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find(u'\n');
        Line line = rest.substr(0, end);
        if (!line.empty() && line.back() == u'\r') {
            line.remove_suffix(1);
        }
        lines.push_back(Trim(line));
        rest = end == Line::npos ? Line() : rest.substr(end + 1);
    }
    return lines;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A number of 1 to `maxDigits` hex digits making up all of `text`.
bool ParseHexNumber(Line text, std::size_t maxDigits, std::uint32_t* value) {
    if (text.empty() || text.size() > maxDigits) {
        return false;
    }
    std::uint32_t v = 0;
    for (char16_t c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return false;
        }
        v = (v << 4) | static_cast<std::uint32_t>(digit);
    }
    *value = v;
    return true;
}

// A quoted string at the start of `*text` with the escapes \\ and \";
// `*text` is left after the closing quote.
bool ParseQuoted(Line* text, std::u16string* out) {
    if (text->empty() || text->front() != u'"') {
        return false;
    }
    for (std::size_t i = 1; i < text->size(); ++i) {
        char16_t c = (*text)[i];
        if (c == u'"') {
            text->remove_prefix(i + 1);
            return true;
        }
        if (c == u'\\') {
            if (++i == text->size()) {
                return false;
            }
            c = (*text)[i];
            if (c != u'\\' && c != u'"') {
                return false;
            }
        }
        out->push_back(c);
    }
    return false;  // no closing quote
}

// Comma-separated bytes of one or two hex digits; empty for no bytes.
bool ParseHexList(Line text, std::vector<std::uint8_t>* data) {
    text = Trim(text);
    while (!text.empty()) {
        const std::size_t comma = text.find(u',');
        std::uint32_t byte = 0;
        if (!ParseHexNumber(Trim(text.substr(0, comma)), 2, &byte)) {
            return false;
        }
        data->push_back(static_cast<std::uint8_t>(byte));
        if (comma == Line::npos) {
            break;
        }
        text = Trim(text.substr(comma + 1));
        if (text.empty()) {
            return false;  // a comma with no byte after it
        }
    }
    return true;
}

bool StartsWith(Line text, Line prefix) { return text.substr(0, prefix.size()) == prefix; }

// The data after '=': the value's type and the bytes Windows stores.
bool ParseData(Line text, RegFileValue* value) {
    if (!text.empty() && text.front() == u'"') {
        std::u16string chars;
        if (!ParseQuoted(&text, &chars) || !text.empty()) {
            return false;
        }
        value->type = kTypeString;
        for (char16_t c : chars) {
            value->data.push_back(static_cast<std::uint8_t>(c & 0xFF));
            value->data.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        value->data.push_back(0);  // the terminating zero character
        value->data.push_back(0);
        return true;
    }
    if (StartsWith(text, u"dword:")) {
        std::uint32_t number = 0;
        if (!ParseHexNumber(text.substr(6), 8, &number)) {
            return false;
        }
        value->type = kTypeDword;
        for (int shift = 0; shift < 32; shift += 8) {
            value->data.push_back(static_cast<std::uint8_t>(number >> shift));
        }
        return true;
    }
    if (StartsWith(text, u"hex:")) {
        value->type = kTypeBinary;
        return ParseHexList(text.substr(4), &value->data);
    }
    if (StartsWith(text, u"hex(")) {
        const std::size_t close = text.find(u"):");
        return close != Line::npos && ParseHexNumber(text.substr(4, close - 4), 8, &value->type) &&
               ParseHexList(text.substr(close + 2), &value->data);
    }
    return false;
}

bool IsHeader(Line line) {
    return line == u"Windows Registry Editor Version 5.00" || line == u"REGEDIT4";
}

}  // namespace

bool SameRegistryName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

bool ParseRegFile(const std::uint8_t* bytes, std::size_t size, std::u16string_view hive,
                  RegFileKeys* keys) {
    std::u16string text;
    if (!DecodeText(bytes, size, &text)) {
        return false;
    }
    const std::vector<Line> lines = SplitLines(text);
    bool headerSeen = false;
    bool inSection = false;      // a section line came before
    RegFileKey* section = nullptr;  // null in an ignored section
    std::u16string joined;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        Line line = lines[n];
        if (line.empty()) {
            continue;
        }
        if (!headerSeen) {
            if (!IsHeader(line)) {
                return false;
            }
            headerSeen = true;
            continue;
        }
        if (line.front() == u';') {
            continue;
        }
        if (line.front() == u'[') {
            if (line.back() != u']' || line.size() < 3) {
                return false;
            }
            const Line path = line.substr(1, line.size() - 2);
            inSection = true;
            section = nullptr;
            const bool ours = path.size() >= hive.size() &&
                              SameRegistryName(path.substr(0, hive.size()), hive) &&
                              (path.size() == hive.size() || path[hive.size()] == u'\\');
            if (path.front() != u'-' && ours) {
                keys->push_back(RegFileKey{});
                section = &keys->back();
                if (path.size() > hive.size()) {
                    section->path = path.substr(hive.size() + 1);
                }
            }
            continue;
        }
        if (!inSection) {
            return false;  // a value line, or anything else, outside a section
        }
        RegFileValue value;
        if (line.front() == u'@') {
            line.remove_prefix(1);
        } else if (!ParseQuoted(&line, &value.name)) {
            return false;
        }
        line = Trim(line);
        if (line.empty() || line.front() != u'=') {
            return false;
        }
        line = Trim(line.substr(1));
        if (StartsWith(line, u"hex")) {
            // A hex list goes on past every line that ends in a backslash.
            joined.assign(line.begin(), line.end());
            while (!joined.empty() && joined.back() == u'\\') {
                joined.pop_back();
                if (++n == lines.size()) {
                    return false;  // the file ends inside the list
                }
                joined.append(lines[n].begin(), lines[n].end());
            }
            line = joined;
        }
        if (!ParseData(line, &value)) {
            return false;
        }
        if (section != nullptr) {
            section->values.push_back(std::move(value));
        }
    }
    return headerSeen;
}

}  // namespace mirrowen
