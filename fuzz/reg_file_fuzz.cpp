// SPDX-License-Identifier: MIT
// The .reg parser over arbitrary bytes.
//
// Checked: whether a file follows the format does not depend on the hive
// asked for (other hives' sections are checked for form too); and a UTF-8
// file that parses gives exactly the same keys and values when it is
// re-encoded as UTF-16LE with a byte-order mark, as regedit writes it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "settings/reg_file.h"

namespace {

using mirrowen_fuzz::Check;

bool SameKeys(const mirrowen::RegFileKeys& a, const mirrowen::RegFileKeys& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].path != b[k].path || a[k].values.size() != b[k].values.size()) {
            return false;
        }
        for (std::size_t v = 0; v < a[k].values.size(); ++v) {
            const mirrowen::RegFileValue& x = a[k].values[v];
            const mirrowen::RegFileValue& y = b[k].values[v];
            if (x.name != y.name || x.type != y.type || x.data != y.data) {
                return false;
            }
        }
    }
    return true;
}

// UTF-16LE with a byte-order mark from UTF-8 that the parser accepted (so
// well formed); an UTF-8 byte-order mark is dropped.
std::vector<std::uint8_t> Utf16FromUtf8(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out = {0xFF, 0xFE};
    std::size_t i = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    while (i < size) {
        const std::uint32_t lead = data[i];
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            point = (point << 6) | (data[i + k] & 0x3F);
        }
        i += length;
        if (point >= 0x10000) {
            point -= 0x10000;
            unit(0xD800 + (point >> 10));
            unit(0xDC00 + (point & 0x3FF));
        } else {
            unit(point);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirrowen::RegFileKeys user;
    mirrowen::RegFileKeys machine;
    const bool parsed = mirrowen::ParseRegFile(data, size, u"HKEY_CURRENT_USER", &user);
    Check(mirrowen::ParseRegFile(data, size, u"HKEY_LOCAL_MACHINE", &machine) == parsed,
          "the format does not depend on the hive");
    const bool utf16 = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    if (!parsed || utf16) {
        return 0;
    }
    const std::vector<std::uint8_t> wide = Utf16FromUtf8(data, size);
    mirrowen::RegFileKeys wideUser;
    Check(mirrowen::ParseRegFile(wide.data(), wide.size(), u"HKEY_CURRENT_USER", &wideUser),
          "the UTF-16 form of a valid file parses");
    Check(SameKeys(user, wideUser), "the UTF-16 form gives the same keys");
    return 0;
}
