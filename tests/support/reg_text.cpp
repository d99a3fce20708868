// SPDX-License-Identifier: MIT
#include "reg_text.h"

#include <cstdio>

namespace mirrowen_test {

// Builds .reg text from UTF-16 names: Ascii narrows each unit to one char, so its input must be
// ASCII, and the key, section and value lines are joined from its results. Utf16File and
// Utf16Bytes widen text to two bytes a unit, low byte first.
std::string Ascii(std::u16string_view text) { return std::string(text.begin(), text.end()); }

std::string KeyName(mirrowen::Hive hive) {
    return Ascii(mirrowen::HiveName(hive)) + "\\" + Ascii(mirrowen::SettingsKeyOf(hive));
}

std::string Section(mirrowen::Hive hive) { return Section(hive, mirrowen::SettingsKeyOf(hive)); }

std::string Section(mirrowen::Hive hive, std::u16string_view key) {
    return "[" + Ascii(mirrowen::HiveName(hive)) + "\\" + Ascii(key) + "]";
}

std::string Name(std::u16string_view name) { return "\"" + Ascii(name) + "\""; }

std::string DwordLine(std::u16string_view name, std::uint32_t value) {
    char data[16];
    // The value 100 gives =dword:00000064, whose 15 characters and terminating zero fill the array
    // exactly.
    std::snprintf(data, sizeof data, "=dword:%08x", static_cast<unsigned>(value));
    return Name(name) + data;
}

// The text goes in as it is, so backslashes and quotes must already be escaped.
std::string TextLine(std::u16string_view name, const std::string& text) {
    return Name(name) + "=\"" + text + "\"";
}

std::string Utf16File(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text) {
    std::vector<std::uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

}  // namespace mirrowen_test
