// SPDX-License-Identifier: MIT
// The factor text parser over arbitrary UTF-16 text (the input's bytes taken
// in pairs, little-endian).
//
// Checked: the parser always delivers a value; the same value as a wide
// string stream's extraction in the classic locale, whose grammar and results
// it follows without the stream; and the same value whatever the process's
// global locale (it must read '.' as the decimal point and no digit grouping
// even where the user's locale says otherwise).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "fuzz_input.h"
#include "settings/factor_text.h"

namespace {

using mirrowen_fuzz::Check;

// Decimal comma and digit grouping by '.', as many users' locales have.
class CommaPunct : public std::numpunct<wchar_t> {
protected:
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    double classic = -1.0;
    Check(mirrowen::ParseFactorText(text.data(), text.size(), &classic), "a value is delivered");

    std::wistringstream stream(std::wstring(text.begin(), text.end()));
    stream.imbue(std::locale::classic());
    // A failed extraction stores 0 or the largest finite value; one that finds
    // nothing but white space stores nothing, so 0 is where it starts.
    double extracted = 0.0;
    stream >> extracted;
    Check(std::memcmp(&classic, &extracted, sizeof classic) == 0, "the stream's value");

    static const std::locale comma(std::locale::classic(), new CommaPunct);
    const std::locale previous = std::locale::global(comma);
    double other = -1.0;
    const bool parsed = mirrowen::ParseFactorText(text.data(), text.size(), &other);
    std::locale::global(previous);
    Check(parsed, "a value is delivered under another locale");
    Check(std::memcmp(&classic, &other, sizeof classic) == 0, "the global locale does not matter");
    return 0;
}
