// SPDX-License-Identifier: MIT
// The .reg writer of `mirrowen settings set`: the values it sets, and every
// other byte of the file as it was.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "reg_text.h"
#include "settings/reg_file_writer.h"
#include "settings/settings_keys.h"

namespace {

using Bytes = mirrowen::RegFileBytes;
using mirrowen::DwordData;
using mirrowen::Hive;
using mirrowen::RegFileSetting;
using mirrowen::TextData;
using mirrowen_test::Name;
using mirrowen_test::Section;
using mirrowen_test::Utf16File;

const std::u16string kUser(mirrowen::HiveName(Hive::kCurrentUser));
const std::u16string kMachine(mirrowen::HiveName(Hive::kLocalMachine));

// These helpers pair each value with the hive and key it belongs to. Tests name only the new data,
// and a mix of them in one call reaches two sections.
RegFileSetting Mode(std::int32_t mode) {
    return {kUser, mirrowen::kColorFollowKey, mirrowen::kModeValue, DwordData(mode)};
}
// The number is stored as its 32-bit pattern: 4000 is written as 00000fa0 and -4000 as fffff060,
// which is 2^32 - 4000.
RegFileSetting Manual(std::int32_t cct) {
    return {kUser, mirrowen::kColorFollowKey, mirrowen::kManualCctValue, DwordData(cct)};
}
RegFileSetting Red(const std::string& text) {
    return {kMachine, mirrowen::kPrinterKey, mirrowen::kRedFactorValue, TextData(text)};
}

// No line end is included, so that each case can choose LF or CR LF and show which one the writer
// carries on with.
const std::string kHeader = "Windows Registry Editor Version 5.00";
const std::string kUserKey = Section(Hive::kCurrentUser);
const std::string kPrinterKey = Section(Hive::kLocalMachine);
// The user's key in the other hive, and a deletion section of it.
const std::string kUserKeyOfMachine = Section(Hive::kLocalMachine, mirrowen::kColorFollowKey);
// The section's own opening bracket is cut off and replaced by a bracket and a minus sign, the
// form that marks a key for deletion.
const std::string kUserKeyDeleted = "[-" + kUserKey.substr(1);
const std::string kMode = Name(mirrowen::kModeValue);
const std::string kManual = Name(mirrowen::kManualCctValue);
const std::string kRed = Name(mirrowen::kRedFactorValue);

// Only ASCII capitals change. The kept file spells a name this way to show that it is found
// regardless of case and keeps its spelling when its data is replaced.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Without a previous file the writer has to supply header and line ends itself; with one, it takes
// the encoding and the line ends from it.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // none: no file yet
    std::vector<RegFileSetting> settings;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class RegFileWriterTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(RegFileWriterTest, ChangesOnlyTheValuesItSets) {
    const WriteCase& c = GetParam();
    std::optional<Bytes> before;
    // An empty optional is passed on as it is. Turning it into an empty byte vector would mean an
    // existing file of zero bytes, which is a different input.
    if (c.before) {
        before = ToBytes(*c.before);
    }
    Bytes after;
    mirrowen::RegFileLayout layout;
    // The parser's fault line is printed on failure, which points to the place in the input that
    // was refused.
    ASSERT_TRUE(mirrowen::SetRegFileValues(before, c.settings, &after, &layout))
        << layout.faultLine;
    // The whole file is compared, so a change to any byte outside the set values fails the test.
    // Building the string from iterators keeps the zero bytes of UTF-16 text.
    EXPECT_EQ(std::string(after.begin(), after.end()), c.after);
}

// A file a person keeps: comments, blank lines, other keys and values,
// indentation, a name in other case, a key in two sections, CR LF.
const std::string kKept = kHeader + "\r\n\r\n; colour follow for this user\r\n" + kUserKey +
                          "\r\n  " + kMode +
                          " = dword:00000001  \r\n\"Other\"=\"keep me\"\r\n\r\n"
                          "[HKEY_CURRENT_USER\\SOFTWARE\\Elsewhere]\r\n" +
                          kManual + "=dword:00000007\r\n\r\n" + kUserKey +
                          "\r\n; the manual setting\r\n" + Lower(kManual) +
                          "=hex(4):64,\\\r\n   00,00,00\r\n"
                          "; the end\r\n";

// In a rewritten line the indentation and the name stay, while everything from the name's end to
// the line end is replaced: spaces around the equals sign and after the data go, and a hex list
// over two lines becomes one dword line. 5000 appears as 00001388. With two definitions the last
// is changed, as that is the one read. A new value goes into its key's existing section; a new
// section follows a blank line at the end of the file. A missing last line end is added first, and
// a lone CR there is completed to CR LF.
INSTANTIATE_TEST_SUITE_P(
    Files, RegFileWriterTest,
    ::testing::Values(
        WriteCase{"new_file",
                  std::nullopt,
                  {Mode(2), Manual(4000)},
                  kHeader + "\n\n" + kUserKey + "\n" + kMode + "=dword:00000002\n" + kManual +
                      "=dword:00000fa0\n"},
        WriteCase{"negative_setting_in_32_bits",
                  std::nullopt,
                  {Manual(-4000)},
                  kHeader + "\n\n" + kUserKey + "\n" + kManual + "=dword:fffff060\n"},
        WriteCase{"kept_file_values_rewritten_in_place",
                  kKept,
                  {Mode(2), Manual(5000)},
                  kHeader + "\r\n\r\n; colour follow for this user\r\n" + kUserKey + "\r\n  " +
                      kMode +
                      "=dword:00000002\r\n\"Other\"=\"keep me\"\r\n\r\n"
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Elsewhere]\r\n" +
                      kManual +
                      "=dword:00000007"
                      "\r\n\r\n" +
                      kUserKey + "\r\n; the manual setting\r\n" + Lower(kManual) +
                      "=dword:00001388\r\n"
                      "; the end\r\n"},
        WriteCase{
            "utf16_value_added_and_key_added",
            Utf16File(kHeader + "\r\n\r\n" + kUserKey + "\r\n" + kMode + "=dword:00000001\r\n"),
            {Manual(100), Red("0.9")},
            Utf16File(kHeader + "\r\n\r\n" + kUserKey + "\r\n" + kMode + "=dword:00000001\r\n" +
                      kManual +
                      "=dword:00000064\r\n"
                      "\r\n" +
                      kPrinterKey + "\r\n" + kRed + "=\"0.9\"\r\n")},
        WriteCase{
            "utf8_mark_and_lf",
            "\xEF\xBB\xBF" + kHeader + "\n" + kUserKey + "\n",
            {Manual(1)},
            "\xEF\xBB\xBF" + kHeader + "\n" + kUserKey + "\n" + kManual + "=dword:00000001\n"},
        WriteCase{
            "last_definition_is_the_one_read",
            kHeader + "\n" + kUserKey + "\n" + kManual + "=dword:1\n" + kManual + "=dword:2\n",
            {Manual(3)},
            kHeader + "\n" + kUserKey + "\n" + kManual + "=dword:1\n" + kManual +
                "=dword:00000003\n"},
        WriteCase{"file_without_final_line_end",
                  kHeader + "\r\n" + kUserKey + "\r\n" + kMode + "=dword:1",
                  {Manual(1), Red("1")},
                  kHeader + "\r\n" + kUserKey + "\r\n" + kMode + "=dword:1\r\n" + kManual +
                      "=dword:00000001\r\n\r\n" + kPrinterKey + "\r\n" + kRed + "=\"1\"\r\n"},
        WriteCase{"file_ending_in_a_lone_cr",
                  kHeader + "\r\n" + kUserKey + "\r",
                  {Manual(1)},
                  kHeader + "\r\n" + kUserKey + "\r\n" + kManual + "=dword:00000001\r\n"},
        WriteCase{"other_hive_and_deleted_key_left_alone",
                  kHeader + "\n" + kUserKeyOfMachine + "\n" + kManual + "=dword:1\n" +
                      kUserKeyDeleted + "\n",
                  {Manual(2)},
                  kHeader + "\n" + kUserKeyOfMachine + "\n" + kManual + "=dword:1\n" +
                      kUserKeyDeleted + "\n\n" + kUserKey + "\n" + kManual + "=dword:00000002\n"},
        WriteCase{"text_quoted_and_escaped",
                  std::nullopt,
                  {Red("a\"b\\c")},
                  kHeader + "\n\n" + kPrinterKey + "\n" + kRed + "=\"a\\\"b\\\\c\"\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& p) { return p.param.name; });

TEST(RegFileWriterTest, RefusesAFileThatDoesNotParse) {
    const Bytes broken = ToBytes(kHeader + "\n" + kUserKey + "\n" + kManual + "=dword:1\nbroken\n");
    // These recognisable bytes show below that a refused call leaves the output as it was, with no
    // partly written file in it.
    Bytes after = {1, 2, 3};
    mirrowen::RegFileLayout layout;
    EXPECT_FALSE(mirrowen::SetRegFileValues(broken, {Manual(2)}, &after, &layout));
    EXPECT_EQ(layout.faultLine, 4u);
    EXPECT_EQ(after, (Bytes{1, 2, 3}));
}

}  // namespace
