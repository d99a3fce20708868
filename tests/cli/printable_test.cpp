// SPDX-License-Identifier: MIT
// Outside text in messages: every control character escaped, so that a
// message stays one line whatever a file name or an option value holds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "cli/common/printable.h"

namespace {

struct PrintableCase {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string printable;
    std::string quoted;
};

const PrintableCase kCases[] = {
    {"plain", "in.bmp", std::string::npos, "in.bmp", "'in.bmp'"},
    {"empty", "", std::string::npos, "", "''"},
    {"newline", "a\nSTATE: x", std::string::npos, "a\\nSTATE: x", "'a\\nSTATE: x'"},
    {"carriage_return_tab", "a\r\tb", std::string::npos, "a\\r\\tb", "'a\\r\\tb'"},
    {"other_controls", std::string("\x01\x1b[2J\x7f", 6), std::string::npos, "\\x01\\x1B[2J\\x7F",
     "'\\x01\\x1B[2J\\x7F'"},
    {"nul", std::string("a\0b", 3), std::string::npos, "a\\x00b", "'a\\x00b'"},
    {"backslash", "C:\\tmp", std::string::npos, "C:\\\\tmp", "'C:\\\\tmp'"},
    {"quote", "it's", std::string::npos, "it's", "'it\\'s'"},
    {"utf8_kept", "\xE6\x97\xA5\xD7\xA9.png", std::string::npos, "\xE6\x97\xA5\xD7\xA9.png",
     "'\xE6\x97\xA5\xD7\xA9.png'"},
    {"cut", "abcdefgh", 3, "abc...", "'abcdefgh'"},
    {"not_cut_at_limit", "abc", 3, "abc", "'abc'"},
};

// By name: printed as raw bytes, a case would show its padding.
void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }

class PrintableTest : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTest, EscapesControlCharacters) {
    const PrintableCase& c = GetParam();
    EXPECT_EQ(mirrowen_cli::Printable(c.text, c.limit), c.printable);
    EXPECT_EQ(mirrowen_cli::Quoted(c.text), c.quoted);
}

INSTANTIATE_TEST_SUITE_P(Texts, PrintableTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PrintableCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
