// SPDX-License-Identifier: MIT
// The .reg parser over arbitrary bytes.
//
// Checked: whether a file follows the format does not depend on the hive
// asked for (other hives' sections are checked for form too); a file that
// does not is told by a fault on one of its lines, and every value of one
// that does lies within the file, after its key's line; and a UTF-8 file
// that parses gives exactly the same keys and values when it is re-encoded
// as UTF-16LE with a byte-order mark, as regedit writes it.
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

// The file's lines as the parser counts them: one more after each LF that
// is not the file's last byte (or unit).
std::size_t LineCount(const std::uint8_t* data, std::size_t size) {
    const bool utf16 = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    const std::size_t unit = utf16 ? 2 : 1;
    std::size_t lines = 1;
    for (std::size_t i = utf16 ? 2 : 0; i + unit <= size; i += unit) {
        if (data[i] == 0x0A && (unit == 1 || data[i + 1] == 0) && i + unit < size) {
            ++lines;
        }
    }
    return lines;
}

void CheckLayout(const std::uint8_t* data, std::size_t size, bool parsed,
                 const mirrowen::RegFileKeys& keys, const mirrowen::RegFileLayout& layout) {
    if (!parsed) {
        Check(layout.fault != nullptr && layout.faultLine >= 1 &&
                  layout.faultLine <= LineCount(data, size),
              "a fault is told on a line of the file");
        return;
    }
    Check(layout.fault == nullptr && layout.header.firstLine >= 1, "a valid file has a header");
    for (const mirrowen::RegFileKey& key : keys) {
        for (const mirrowen::RegFileValue& value : key.values) {
            const mirrowen::RegFileSpan& span = value.span;
            Check(span.firstLine > key.span.lastLine && span.lastLine >= span.firstLine &&
                      span.begin >= key.span.next && span.begin <= span.end &&
                      span.end <= span.next && span.next <= size,
                  "a value lies within the file, after its key's line");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirrowen::RegFileKeys user;
    mirrowen::RegFileKeys machine;
    mirrowen::RegFileLayout layout;
    const bool parsed = mirrowen::ParseRegFile(data, size, u"HKEY_CURRENT_USER", &user, &layout);
    Check(mirrowen::ParseRegFile(data, size, u"HKEY_LOCAL_MACHINE", &machine) == parsed,
          "the format does not depend on the hive");
    CheckLayout(data, size, parsed, user, layout);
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
