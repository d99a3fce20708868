// SPDX-License-Identifier: MIT
#include "cli/common/printable.h"

#include <cstdio>

namespace mirrowen_cli {

namespace {

void AppendEscaped(char c, bool inQuotes, std::string* out) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
        case '\n': *out += "\\n"; return;
        case '\r': *out += "\\r"; return;
        case '\t': *out += "\\t"; return;
        case '\\': *out += "\\\\"; return;
        case '\'':
            *out += inQuotes ? "\\'" : "'";
            return;
        default: break;
    }
    if (byte < 0x20 || byte == 0x7F) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        *out += hex;
        return;
    }
    *out += c;
}

std::string Escape(std::string_view text, std::size_t limit, bool inQuotes) {
    std::string out;
    const bool cut = text.size() > limit;
    for (char c : text.substr(0, cut ? limit : text.size())) {
        AppendEscaped(c, inQuotes, &out);
    }
    if (cut) {
        out += "...";
    }
    return out;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t limit) {
    return Escape(text, limit, false);
}

std::string Quoted(std::string_view name) {
    return "'" + Escape(name, std::string_view::npos, true) + "'";
}

}  // namespace mirrowen_cli
