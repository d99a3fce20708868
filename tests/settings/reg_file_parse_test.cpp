// SPDX-License-Identifier: MIT
// The .reg parser's report for writers: the line and the kind of the first
// fault, and where the header, the sections and the values lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "reg_text.h"
#include "settings/reg_file.h"
#include "settings/settings_keys.h"

namespace {

using mirrowen::Hive;
using mirrowen::RegFileKeys;
using mirrowen::RegFileLayout;
using mirrowen::RegFileSpan;
using mirrowen_test::Ascii;
using mirrowen_test::Utf16File;

const std::string kHeader = "Windows Registry Editor Version 5.00\n";
const std::string kKey = mirrowen_test::Section(Hive::kCurrentUser) + "\n";
const std::string kUserHive = Ascii(mirrowen::HiveName(Hive::kCurrentUser));
const std::string kMachineHive = Ascii(mirrowen::HiveName(Hive::kLocalMachine));
const std::string kManual = Ascii(mirrowen::kManualCctValue);

// The size is passed along with the pointer because UTF-16 text holds zero bytes. The hive asked
// for is the current user's in every test, which is what makes the machine hive the other one.
bool Parse(const std::string& text, RegFileKeys* keys, RegFileLayout* layout) {
    return mirrowen::ParseRegFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                  mirrowen::HiveName(Hive::kCurrentUser), keys, layout);
}

// Lines count from 1. The fault is matched as a part of the description, so the rest of the
// wording can change without touching the table.
struct FaultCase {
    const char* name;
    std::string text;
    std::size_t line;
    std::string fault;  // part of the description
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RegFileFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RegFileFaultTest, NamesTheLineOfTheFirstFault) {
    const FaultCase& c = GetParam();
    RegFileKeys keys;
    RegFileLayout layout;
    ASSERT_FALSE(Parse(c.text, &keys, &layout));
    EXPECT_EQ(layout.faultLine, c.line);
    // This has to stop the test: building a std::string from a null pointer on the next line would
    // be undefined.
    ASSERT_NE(layout.fault, nullptr);
    EXPECT_NE(std::string(layout.fault).find(c.fault), std::string::npos) << layout.fault;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegFileFaultTest,
    ::testing::Values(
        FaultCase{"empty", "", 1, "first line is not"},
        FaultCase{"no_header", kKey, 1, "first line is not"},
        FaultCase{"header_after_blank_lines", "\n \r\n" + kKey, 3, "first line is not"},
        FaultCase{"unclosed_key", kHeader + "\n[" + kUserHive + "\n", 3, "key line"},
        FaultCase{"value_before_key", kHeader + "\"" + kManual + "\"=dword:1\n", 2,
                  "before the first key line"},
        FaultCase{"unquoted_name", kHeader + kKey + kManual + "=1\n", 3, "not a key line"},
        FaultCase{"nine_hex_digits", kHeader + kKey + "\"x\"=dword:123456789\n", 3, "the data"},
        FaultCase{"crlf_lines_counted",
                  "Windows Registry Editor Version 5.00\r\n\r\n\r\n[k]\r\n\"x\"=\"a\\n\"\r\n", 5,
                  "the data"},
        FaultCase{"bad_utf8", kHeader + kKey + "; fine\n;\xC0\xAF\n", 4, "UTF-8"},
        FaultCase{"cut_utf16", Utf16File(kHeader + kKey + "\"x\"=dword:1\n") + "x", 4, "UTF-16"},
        FaultCase{"hex_list_past_the_end", kHeader + kKey + "\"x\"=hex:01,\\\n", 3, "past the end"},
        FaultCase{"hex_list_continued_badly", kHeader + kKey + "\"x\"=hex:01,\\\n  zz\n", 3,
                  "the data"},
        FaultCase{"fault_in_other_hive", kHeader + "[" + kMachineHive + "\\k]\n\"a\"=b\n", 3,
                  "the data"}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return p.param.name; });

TEST(RegFileLayoutTest, TellsWhereEachPartLies) {
    // The text mixes an indented value continued over two lines with a last line that ends in a
    // lone CR. Its lines are header, blank, key, two for the first value and one for the second.
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n" +
                             kKey.substr(0, kKey.size() - 1) +
                             "\r\n  \"a\"=hex:01,\\\r\n  02\r\n\"b\"=dword:1\r";
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "UTF-16LE" : "UTF-8");
        const std::string file = wide ? Utf16File(text) : text;
        // Byte offsets of the text's characters in the file.
        auto at = [wide](std::size_t offset) { return wide ? 2 + 2 * offset : offset; };
        RegFileKeys keys;
        RegFileLayout layout;
        ASSERT_TRUE(Parse(file, &keys, &layout));
        EXPECT_EQ(layout.fault, nullptr);
        EXPECT_EQ(layout.encoding,
                  wide ? mirrowen::RegFileEncoding::kUtf16Le : mirrowen::RegFileEncoding::kUtf8);
        EXPECT_EQ(layout.header.firstLine, 1u);
        // A span's end stops before the line end and its next is where the following line starts.
        // The header has 36 characters and CR LF, giving 36 and 38 in UTF-8; in UTF-16 the
        // two-byte mark and two bytes per character make that 74 and 78.
        EXPECT_EQ(layout.header.end, at(36));
        EXPECT_EQ(layout.header.next, at(38));
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].span.firstLine, 3u);
        EXPECT_EQ(keys[0].span.begin, at(40));
        ASSERT_EQ(keys[0].values.size(), 2u);
        const RegFileSpan& a = keys[0].values[0].span;
        EXPECT_EQ(a.firstLine, 4u);
        EXPECT_EQ(a.lastLine, 5u);
        // The span starts at the line's first character, so it includes the two spaces of
        // indentation.
        EXPECT_EQ(a.begin, at(text.find("  \"a\"")));
        // For a continued value the end lies after the last byte of the last line, not after the
        // backslash of the first.
        EXPECT_EQ(a.end, at(text.find("02") + 2));
        EXPECT_EQ(a.next, at(text.find("\"b\"")));
        // A CR that ends the file belongs to the last line's line end.
        const RegFileSpan& b = keys[0].values[1].span;
        EXPECT_EQ(b.firstLine, 6u);
        EXPECT_EQ(b.end, at(text.size() - 1));
        EXPECT_EQ(b.next, file.size());
    }
}

TEST(RegFileLayoutTest, TellsTheEncoding) {
    RegFileKeys keys;
    RegFileLayout layout;
    ASSERT_TRUE(Parse("\xEF\xBB\xBF" + kHeader, &keys, &layout));
    EXPECT_EQ(layout.encoding, mirrowen::RegFileEncoding::kUtf8WithMark);
    // Offsets count from the start of the file, so the header begins after the three bytes of the
    // mark.
    EXPECT_EQ(layout.header.begin, 3u);
}

}  // namespace
