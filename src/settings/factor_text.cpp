// SPDX-License-Identifier: MIT
// The grammar and results of a wide string stream's extraction of a double in
// the classic locale, without the stream: the runtime's stream code reaches
// the C locale through setlocale on some platforms, which would change the
// whole host process's locale for a moment. The characters of the number are
// gathered as the stream gathers them, then converted with std::from_chars,
// which is locale-free and correctly rounded on every platform.
#include "settings/factor_text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace mirrowen {
namespace {

// White space of the classic locale.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The characters a stream takes for a number: an optional sign, digits with
// at most one decimal point, then an exponent marker, its optional sign and
// digits once a digit has been seen. Appended to `out`; returns the decimal
// magnitude of the number (its power of ten), saturated, to tell overflow
// from underflow.
std::int64_t GatherNumber(const char16_t* text, std::size_t length, std::string& out) {
    constexpr std::int64_t kSaturate = 1000000;
    std::size_t i = 0;
    while (i < length && IsSpace(text[i])) {
        ++i;
    }
    if (i < length && (text[i] == u'+' || text[i] == u'-')) {
        out += static_cast<char>(text[i++]);
    }
    bool foundDigit = false;
    bool foundPoint = false;
    bool significant = false;  // a non-zero digit has been seen
    std::int64_t magnitude = 0;
    for (; i < length; ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            out += static_cast<char>(c);
            foundDigit = true;
            significant = significant || c != u'0';
            if (significant && !foundPoint && magnitude < kSaturate) {
                ++magnitude;
            } else if (!significant && foundPoint && magnitude > -kSaturate) {
                --magnitude;
            }
        } else if (c == u'.' && !foundPoint) {
            out += '.';
            foundPoint = true;
        } else {
            break;
        }
    }
    if (i < length && (text[i] == u'e' || text[i] == u'E') && foundDigit) {
        out += 'e';
        ++i;
        bool negative = false;
        if (i < length && (text[i] == u'+' || text[i] == u'-')) {
            negative = text[i] == u'-';
            out += static_cast<char>(text[i++]);
        }
        std::int64_t exponent = 0;
        for (; i < length && IsDigit(text[i]); ++i) {
            out += static_cast<char>(text[i]);
            if (exponent < kSaturate) {
                exponent = exponent * 10 + (text[i] - u'0');
            }
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

}  // namespace

bool ParseFactorText(const char16_t* text, std::size_t length, double* value) noexcept {
    try {
        std::string number;
        const std::int64_t magnitude = GatherNumber(text, length, number);
        // from_chars takes no '+'; the stream does.
        const char* first = number.data();
        const char* const last = number.data() + number.size();
        if (first != last && *first == '+') {
            ++first;
        }
        const bool negative = first != last && *first == '-';
        double parsed = 0.0;
        const std::from_chars_result result = std::from_chars(first, last, parsed);
        if (result.ec == std::errc::result_out_of_range && result.ptr == last) {
            // Too large: the largest finite value; too small: zero.
            parsed = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
            parsed = negative ? -parsed : parsed;
        } else if (result.ec != std::errc() || result.ptr != last) {
            // What was gathered is no whole number ("", "-", ".", "1e", "1e+"): 0.
            parsed = 0.0;
        }
        *value = parsed;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace mirrowen
