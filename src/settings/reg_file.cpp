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
        // The smallest code point that needs this many bytes; a smaller result is an overlong
        // form. C0 AF decodes to 2F, which is below 80 hex, and is refused.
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
            // A continuation byte (80 to BF) cannot start a character, and F8 to FF never occur in
            // UTF-8.
            return false;
        }
        // Written as a subtraction, which cannot wrap because i < size; it keeps the loop below
        // from reading past the end.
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
        // Past U+FFFF a character becomes a surrogate pair. U+1F600 less 10000 hex is F600; its
        // upper bits 3D give D83D and its low ten bits 200 give DE00.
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

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The result is a view into the same characters, so it lasts only as long as they do.
Line Trim(Line line) {
    while (!line.empty() && IsBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A number of 1 to `maxDigits` hex digits making up all of `text`.
bool ParseHexNumber(Line text, std::size_t maxDigits, std::uint32_t* value) {
    // The digit limit also keeps the shifts below from losing bits: eight digits, the most a
    // caller here allows, fill the 32 bits exactly.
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
            // i is the closing quote's index, so for "a"=1 it is 2, three characters go and =1 is
            // left. On failure `*text` is unchanged, but `*out` may hold part of the string.
            text->remove_prefix(i + 1);
            return true;
        }
        if (c == u'\\') {
            if (++i == text->size()) {
                return false;
            }
            c = (*text)[i];
            // Other escapes are refused, not passed through, so a path written with single
            // backslashes makes the value line invalid.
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
        // Without a comma the piece is all the remaining text. An empty piece, as in 01,,02, fails
        // because ParseHexNumber wants at least one digit.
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

// substr stops at the end of a shorter text, so the comparison is then simply false. Case matters:
// DWORD: is not taken for dword:.
bool StartsWith(Line text, Line prefix) { return text.substr(0, prefix.size()) == prefix; }

// The data after '=': the value's type and the bytes Windows stores.
bool ParseData(Line text, RegFileValue* value) {
    if (!text.empty() && text.front() == u'"') {
        std::u16string chars;
        // Nothing may follow the closing quote, not even a ';' comment.
        if (!ParseQuoted(&text, &chars) || !text.empty()) {
            return false;
        }
        value->type = kTypeString;
        // Each UTF-16 unit is stored low byte first, whatever the file's own encoding.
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
        // Four bytes, low byte first, however few digits were written: dword:1388 (5000) is stored
        // as 88 13 00 00. No blank may stand after the colon, as it is no hex digit.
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
        // In hex(7):41,00 `close` is 5, so the type number is the one character at 4 and the bytes
        // start at 7. The type is kept as written, and the data is not checked against it.
        return close != Line::npos && ParseHexNumber(text.substr(4, close - 4), 8, &value->type) &&
               ParseHexList(text.substr(close + 2), &value->data);
    }
    // Whatever else follows '=' ends here, including the '-' with which .reg files delete a value;
    // ParseRegFile then refuses the whole file.
    return false;
}

// The match is exact, case included. Both headers lead to the same parsing, because the encoding
// comes from the byte order mark alone.
bool IsHeader(Line line) {
    return line == u"Windows Registry Editor Version 5.00" || line == u"REGEDIT4";
}

// The faults a file can have, in words for the people who fix them.
constexpr char kFaultText8[] = "not UTF-8 text";
constexpr char kFaultText16[] = "the file ends in the middle of a UTF-16 character";
constexpr char kFaultHeader[] =
    "the first line is not \"Windows Registry Editor Version 5.00\" (or \"REGEDIT4\")";
constexpr char kFaultSection[] = "a key line is not of the form [HIVE\\path]";
constexpr char kFaultOutside[] = "a value line before the first key line";
constexpr char kFaultLine[] =
    "not a key line, a value line (\"name\"=data or @=data) or a ';' comment";
constexpr char kFaultData[] =
    "the data is not dword: and 1 to 8 hex digits, a \"text\", hex: or hex(N): bytes";
constexpr char kFaultList[] = "a hex list continued with '\\' past the end of the file";

// The file's bytes line by line. A line ends at LF (the byte 0A, or the
// UTF-16 unit 000A); a CR right before it, or ending the file, belongs to the
// line end. LF never occurs inside another character in either encoding, so
// lines are found before they are decoded, and each keeps its bytes' place.
class RegFileLines {
public:
    // The bytes are not copied and must outlive this object. Without a mark the file is read as
    // UTF-8 in one-byte units; a mark is skipped, so that the header comparison does not see it.
    RegFileLines(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {
        if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            encoding_ = RegFileEncoding::kUtf16Le;
            unit_ = 2;
            next_ = 2;
        } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            encoding_ = RegFileEncoding::kUtf8WithMark;
            next_ = 3;
        }
    }

    RegFileEncoding encoding() const { return encoding_; }

    // Moves to the next line: false at the end of the file. The line's text
    // is decoded and trimmed by Decode.
    bool Advance() {
        if (next_ >= size_) {
            return false;
        }
        // Counted from 1 and including blank and comment lines, so that it matches what an editor
        // shows.
        ++number_;
        span_.firstLine = span_.lastLine = number_;
        span_.begin = next_;
        std::size_t at = next_;
        // Stepping by whole units keeps a 0A byte that is half of another UTF-16 unit from ending
        // the line. If one odd byte is left at the end of the file, the loop stops before it and
        // the span takes it in, for Decode to report.
        while (at + unit_ <= size_ && !IsUnit(at, 0x0A)) {
            at += unit_;
        }
        const bool hasLf = at + unit_ <= size_;
        span_.next = hasLf ? at + unit_ : size_;
        span_.end = hasLf ? at : size_;
        // The CR is looked for only in a line of whole units; with an odd length the last two
        // bytes would straddle two characters. For the UTF-8 bytes "ab", CR, LF the end moves from
        // 3 to 2, while `next` stays 4.
        if (span_.end - span_.begin >= unit_ && (span_.end - span_.begin) % unit_ == 0 &&
            IsUnit(span_.end - unit_, 0x0D)) {
            span_.end -= unit_;
        }
        next_ = span_.next;
        return true;
    }

    // The current line's text, without its line end and trimmed of blanks;
    // false with `*fault` set when its bytes are no text of the encoding.
    bool Decode(std::u16string* text, const char** fault) const {
        // The caller reuses one string for many lines, and both decoders below only append.
        text->clear();
        const std::uint8_t* line = bytes_ + span_.begin;
        const std::size_t length = span_.end - span_.begin;
        if (unit_ == 2) {
            if (length % 2 != 0) {
                *fault = kFaultText16;
                return false;
            }
            for (std::size_t i = 0; i < length; i += 2) {
                text->push_back(static_cast<char16_t>(line[i] | (line[i + 1] << 8)));
            }
        } else if (!DecodeUtf8(line, length, text)) {
            *fault = kFaultText8;
            return false;
        }
        // `trimmed` points into `*text`, so a separate string is built from it before `*text` is
        // replaced.
        const Line trimmed = Trim(*text);
        *text = std::u16string(trimmed);
        return true;
    }

    const RegFileSpan& span() const { return span_; }
    std::size_t number() const { return number_; }

private:
    // The caller makes sure that a whole unit lies at `at`, since the second byte is read without
    // a check.
    bool IsUnit(std::size_t at, std::uint8_t value) const {
        return bytes_[at] == value && (unit_ == 1 || bytes_[at + 1] == 0);
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    RegFileEncoding encoding_ = RegFileEncoding::kUtf8;
    std::size_t unit_ = 1;   // bytes per code unit
    std::size_t next_ = 0;   // where the next line starts
    std::size_t number_ = 0;  // the current line's number
    RegFileSpan span_;
};

}  // namespace

bool SameRegistryName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Only a to z are folded. Other letters compare as they are, so é and É differ.
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}


// Works in one pass: the header first, then key lines that choose the current section and value
// lines that are added to it. The first fault ends the parse, and the keys gathered until then
// stay in `*keys`. Repeated keys and values are appended in file order, not merged, so choosing
// between duplicates is up to the reader of `*keys`.
bool ParseRegFile(const std::uint8_t* bytes, std::size_t size, std::u16string_view hive,
                  RegFileKeys* keys, RegFileLayout* layout) {
    RegFileLines lines(bytes, size);
    RegFileLayout found;
    found.encoding = lines.encoding();
    // Even for a refused file the layout tells the encoding and, once seen, the header's place,
    // beside the fault and its line.
    auto fail = [&](std::size_t line, const char* fault) {
        found.faultLine = line;
        found.fault = fault;
        if (layout != nullptr) {
            *layout = found;
        }
        return false;
    };
    bool headerSeen = false;
    bool inSection = false;         // a section line came before
    // Points into `*keys`, where adding a key may move the others, so it is set anew at every key
    // line.
    RegFileKey* section = nullptr;  // null in an ignored section
    std::u16string text;
    std::u16string more;
    const char* fault = nullptr;
    while (lines.Advance()) {
        if (!lines.Decode(&text, &fault)) {
            return fail(lines.number(), fault);
        }
        Line line = text;
        if (line.empty()) {
            continue;
        }
        // This test comes before the one for comments, so only blank lines may precede the header.
        if (!headerSeen) {
            if (!IsHeader(line)) {
                return fail(lines.number(), kFaultHeader);
            }
            headerSeen = true;
            found.header = lines.span();
            continue;
        }
        if (line.front() == u';') {
            continue;
        }
        if (line.front() == u'[') {
            // At least one character must stand between the brackets; path.front() below relies on
            // it.
            if (line.back() != u']' || line.size() < 3) {
                return fail(lines.number(), kFaultSection);
            }
            const Line path = line.substr(1, line.size() - 2);
            inSection = true;
            section = nullptr;
            // The hive's name must end the path or be followed by a backslash. With the hive ABC,
            // ABC and ABC\X belong to it, but ABCD\X does not.
            const bool ours = path.size() >= hive.size() &&
                              SameRegistryName(path.substr(0, hive.size()), hive) &&
                              (path.size() == hive.size() || path[hive.size()] == u'\\');
            // A path starting with '-' is how .reg files delete a key. Such a section is ignored
            // like one of another hive: nothing is removed from `*keys`.
            if (path.front() != u'-' && ours) {
                keys->push_back(RegFileKey{});
                section = &keys->back();
                section->span = lines.span();
                // One more character is skipped for the backslash, so ABC\X gives X. The hive's
                // own key keeps an empty path.
                if (path.size() > hive.size()) {
                    section->path = path.substr(hive.size() + 1);
                }
            }
            continue;
        }
        // Kept because a continued hex list moves the line number on, while a fault in the data is
        // reported where the value starts.
        const std::size_t first = lines.number();
        if (!inSection) {
            // A value line, or anything else, outside a section.
            return fail(first, line.front() == u'"' || line.front() == u'@' ? kFaultOutside
                                                                             : kFaultLine);
        }
        RegFileValue value;
        value.span = lines.span();
        // '@' stands for the key's default value, whose name stays empty.
        if (line.front() == u'@') {
            line.remove_prefix(1);
        } else if (!ParseQuoted(&line, &value.name)) {
            return fail(first, kFaultLine);
        }
        line = Trim(line);
        if (line.empty() || line.front() != u'=') {
            return fail(first, kFaultLine);
        }
        line = Trim(line.substr(1));
        if (StartsWith(line, u"hex")) {
            // A hex list goes on past every line that ends in a backslash.
            std::u16string joined(line);
            while (!joined.empty() && joined.back() == u'\\') {
                joined.pop_back();
                if (!lines.Advance()) {
                    return fail(first, kFaultList);
                }
                if (!lines.Decode(&more, &fault)) {
                    return fail(lines.number(), fault);
                }
                joined += more;
            }
            // The value's span now reaches from its first line through the last continued one;
            // `begin` and `firstLine` stay.
            value.span.lastLine = lines.span().lastLine;
            value.span.end = lines.span().end;
            value.span.next = lines.span().next;
            // `line` still views the old characters of `text`, so it must be pointed at the joined
            // ones.
            text = std::move(joined);
            line = text;
        }
        if (!ParseData(line, &value)) {
            return fail(first, kFaultData);
        }
        // Values of an ignored section are dropped only here, after the full check, so a malformed
        // line there still fails the file.
        if (section != nullptr) {
            section->values.push_back(std::move(value));
        }
    }
    if (!headerSeen) {
        return fail(1, kFaultHeader);
    }
    if (layout != nullptr) {
        *layout = found;
    }
    return true;
}

}  // namespace mirrowen
