// SPDX-License-Identifier: MIT
// The .reg files that stand in for the registry, written byte by byte and
// read through GetTemperFollowValue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "mirrowen.h"
#include "reg_text.h"
#include "settings/settings_keys.h"
#include "xdg_environment.h"

namespace mirrowen_test {
namespace {

// What stands at a hive file's place.
struct StandIn {
    // The bytes matter for kFile alone; the helpers below leave them empty for the other kinds.
    enum Kind { kAbsent, kFile, kDirectory, kFifo } kind;
    std::string bytes;
};

StandIn Absent() { return {StandIn::kAbsent, {}}; }
StandIn File(const std::string& bytes) { return {StandIn::kFile, bytes}; }
StandIn Directory() { return {StandIn::kDirectory, {}}; }
StandIn Fifo() { return {StandIn::kFifo, {}}; }

// ASSERT_EQ needs a function returning void, and its failure leaves this function only: the test
// that called Place goes on.
void Place(const std::string& path, const StandIn& standIn) {
    switch (standIn.kind) {
        case StandIn::kAbsent:
            break;
        case StandIn::kFile:
            WriteWholeFile(path, standIn.bytes);
            break;
        case StandIn::kDirectory:
            std::filesystem::create_directories(path);
            break;
        case StandIn::kFifo:
            // mkfifo creates no missing directories and fails on a path that already exists, so
            // the parent directories come first and each hive path is placed once.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
    }
}

// One row of the table: what stands at the two hive paths, and what the library must return and
// store for it. Rows with a nonzero result expect a colour temperature of 5000 and the factors
// kUnset, because the outputs are written on failure too.
struct FormatCase {
    const char* name;
    StandIn user;
    StandIn system;
    std::int32_t expectedResult;
    std::int32_t expectedCct;
    RgbTriple expectedFactors;
};

// GoogleTest finds this overload through the argument's namespace. Without it a failing case would
// be shown as a dump of the struct's raw bytes rather than by its name.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// Constants in one source file are initialised from top to bottom, so the header, keys and names
// must stay above the file texts that are joined from them.
const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
using mirrowen::Hive;

// Section supplies the bracketed line without a line end. The deletion case relies on the opening
// bracket being the first character, since it cuts that off with substr(1).
const std::string kUserKey = Section(Hive::kCurrentUser) + "\r\n";
const std::string kMachineKey = Section(Hive::kLocalMachine) + "\r\n";
// Name gives the value name in its quoted form, ready to be followed by an equals sign. The cases
// that need a bare name, or one with an extra escaped quote, start from Ascii instead.
const std::string kMode = Name(mirrowen::kModeValue);
const std::string kManual = Name(mirrowen::kManualCctValue);
const std::string kSensor = Name(mirrowen::kSensorCctValue);
const std::string kRed = Name(mirrowen::kRedFactorValue);
const std::string kGreen = Name(mirrowen::kGreenFactorValue);
const std::string kBlue = Name(mirrowen::kBlueFactorValue);

// Every letter in the other case.
std::string OtherCase(std::string text) {
    // Only ASCII letters change, so "ManualCCT" becomes "mANUALcct" while brackets, quotes,
    // backslashes and the CR LF inside kUserKey stay valid syntax.
    for (char& c : text) {
        c = c >= 'a' && c <= 'z'   ? static_cast<char>(c - 'a' + 'A')
            : c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                   : c;
    }
    return text;
}

// Manual mode with the setting 100, and automatic mode.
const std::string kManual100 =
    kHeader + kUserKey + kMode + "=dword:00000002\r\n" + kManual + "=dword:00000064\r\n";
// Automatic mode makes the result depend on the machine-wide file, so the cases that test that
// file use this as their user file.
const std::string kAutomatic = kHeader + kUserKey + kMode + "=dword:00000001\r\n";
// 0x1964 is 6500. The three factors are sums of powers of two, so they are exact in binary and can
// be compared with EXPECT_EQ without a tolerance.
const std::string kMachine = kHeader + kMachineKey + kSensor + "=dword:00001964\r\n" + kRed +
                             "=\"0.5\"\r\n" + kGreen + "=\"0.25\"\r\n" + kBlue + "=\"0.75\"\r\n";

std::string WithoutCr(std::string text) {
    // Every CR is dropped, which turns the CR LF line ends of the constants above into plain LF.
    std::string out;
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

// `text` followed by comment lines up to exactly `size` bytes.
std::string PaddedTo(const std::string& text, std::size_t size) {
    // `text` must be shorter than `size`, or the subtraction for the last line wraps around. It
    // must also end with a line end, or the first filler would be joined to its last line.
    std::string out = text;
    // A filler line is 64 bytes: the semicolon, 61 letters and CR LF. The strict comparison leaves
    // at least one byte for the closing semicolon. For 100 bytes padded to 300 the loop stops at
    // 292, and the last line adds a semicolon and 7 letters.
    while (out.size() + 64 < size) {
        out += ";" + std::string(61, 'x') + "\r\n";
    }
    out += ";" + std::string(size - out.size() - 1, 'x');
    return out;
}

// The largest size that is still read, 1048576 bytes. The cases test both sides of it: a file of
// exactly this size gives its values, and one byte more makes it a faulty file.
constexpr std::size_t kLimit = 1 << 20;

// The factors expected with a nonzero result. They differ from kNone, which goes with a result of
// 0 when no factor was read.
const RgbTriple kUnset = {1, 1, 1};
const RgbTriple kNone = {0, 0, 0};
const RgbTriple kRead = {0.5, 0.25, 0.75};

class RegFileFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RegFileFormatTest, ReadsStandIn) {
    const FormatCase& c = GetParam();
    // A fresh environment for each case keeps one case's files from reaching the next. It has to
    // exist before Place, which takes its paths from it, and to live through the library call.
    XdgEnvironment environment;
    Place(environment.UserFile(), c.user);
    Place(environment.SystemFile(0), c.system);
    // No row expects a 7, so an output that the library leaves unwritten fails the comparison.
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), c.expectedResult);
    EXPECT_EQ(cct, c.expectedCct);
    EXPECT_EQ(factors.red, c.expectedFactors.red);
    EXPECT_EQ(factors.green, c.expectedFactors.green);
    EXPECT_EQ(factors.blue, c.expectedFactors.blue);
}

// A faulty user file gives a nonzero result; a faulty machine-wide file still gives 0, with
// temperature and factors zero. Rows without a mode value show that the manual setting then
// applies, as does the row whose mode has type b and eight bytes. Numbers in hex lists are
// little-endian: 64,00,00,00 is 100, and a single byte 64 is too. The list 30,00,2e,00,35,00,00,00
// is "0.5" in UTF-16 with its zero character. Of the definitions 0x64, 0x65 and 0x66 the last
// counts, giving 102. Case names become test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegFileFormatTest,
    ::testing::Values(
        FormatCase{"utf8_crlf", File(kManual100), Absent(), 0, 100, kNone},
        FormatCase{"utf8_lf_with_bom", File("\xEF\xBB\xBF" + WithoutCr(kManual100)), Absent(), 0,
                   100, kNone},
        FormatCase{"utf16le_with_bom", File(Utf16File(kAutomatic)), File(Utf16File(kMachine)), 0,
                   6500, kRead},
        FormatCase{"regedit4_header", File("REGEDIT4\n\n" + kUserKey + kManual + "=dword:64\n"),
                   Absent(), 0, 100, kNone},
        FormatCase{"comments_and_blank_lines",
                   File("\r\n  \r\n" + kHeader + "; the user's settings\r\n\r\n" + kUserKey +
                        "; manual mode\r\n\t" + kManual + " = dword:00000064  \r\n\r\n"),
                   Absent(), 0, 100, kNone},
        FormatCase{"hex_list_continued",
                   File(kHeader + kUserKey + kManual + "=hex(4):64,\\\r\n  00,\\\r\n  00,00\r\n"),
                   Absent(), 0, 100, kNone},
        FormatCase{"hex_b_is_eight_bytes",
                   File(kHeader + kUserKey + kMode + "=hex(b):01,00,00,00,00,00,00,00\r\n" +
                        kManual + "=hex:64\r\n"),
                   Absent(), 0, 100, kNone},
        FormatCase{"hex_2_text_factor",
                   File(kAutomatic),
                   File(kHeader + kMachineKey + kRed + "=hex(2):30,00,2e,00,35,00,00,00\r\n"),
                   0,
                   0,
                   {0.5, 0, 0}},
        FormatCase{"text_escapes_and_utf8",
                   File(kAutomatic),
                   File(kHeader + kMachineKey + kRed + "=\"0.5\\\"\\\\\"\r\n" + kGreen +
                        "=\"0.25\xE2\x82\xAC\"\r\n\"" + Ascii(mirrowen::kBlueFactorValue) +
                        "\\\"\"=\"1\"\r\n"),
                   0,
                   0,
                   {0.5, 0.25, 0}},
        FormatCase{
            "default_value_is_no_named_value",
            File(kHeader + kUserKey + "@=dword:00000000\r\n" + kManual + "=dword:00000064\r\n"),
            Absent(), 0, 100, kNone},
        FormatCase{"later_definition_wins",
                   File(kManual100 + kManual + "=dword:00000065\r\n\r\n" + kUserKey + kManual +
                        "=dword:00000066\r\n"),
                   Absent(), 0, 102, kNone},
        FormatCase{"deletion_section_ignored",
                   File(kHeader + "[-" + kUserKey.substr(1) + kManual + "=dword:00000064\r\n"),
                   Absent(), 2, 5000, kUnset},
        FormatCase{"other_hive_ignored",
                   File(kHeader + Section(Hive::kLocalMachine, mirrowen::kColorFollowKey) + "\r\n" +
                        kManual + "=dword:00000064\r\n"),
                   File(kHeader + Section(Hive::kCurrentUser, mirrowen::kPrinterKey) + "\r\n" +
                        kSensor + "=dword:00000064\r\n"),
                   2, 5000, kUnset},
        FormatCase{"names_without_case",
                   File(kHeader + OtherCase(kUserKey) + OtherCase(kMode) + "=dword:00000002\r\n" +
                        OtherCase(kManual) + "=dword:64\r\n"),
                   Absent(), 0, 100, kNone},
        FormatCase{"empty_file", File(""), Absent(), 1009, 5000, kUnset},
        FormatCase{"no_header", File(kUserKey + kManual + "=dword:00000064\r\n"), Absent(), 1009,
                   5000, kUnset},
        FormatCase{"value_outside_section", File(kHeader + kManual + "=dword:00000064\r\n"),
                   Absent(), 1009, 5000, kUnset},
        FormatCase{"malformed_user_line",
                   File(kManual100 + Ascii(mirrowen::kManualCctValue) + "=100\r\n"), Absent(), 1009,
                   5000, kUnset},
        FormatCase{"malformed_user_dword", File(kManual100 + "\"x\"=dword:000000001\r\n"), Absent(),
                   1009, 5000, kUnset},
        FormatCase{"malformed_user_escape", File(kManual100 + "\"x\"=\"a\\n\"\r\n"), Absent(), 1009,
                   5000, kUnset},
        FormatCase{"malformed_user_utf8", File(kManual100 + ";\xC0\xAF\r\n"), Absent(), 1009, 5000,
                   kUnset},
        FormatCase{"malformed_system", File(kAutomatic), File(kMachine + "[broken\r\n"), 0, 0,
                   kNone},
        FormatCase{"truncated_user_hex_list", File(kManual100 + "\"x\"=hex:01,\\\r\n"), Absent(),
                   1009, 5000, kUnset},
        FormatCase{"truncated_user_text", File(kManual100 + "\"x\"=\"abc"), Absent(), 1009, 5000,
                   kUnset},
        FormatCase{"truncated_system_utf16", File(kAutomatic),
                   File(Utf16File(kMachine).substr(0, Utf16File(kMachine).size() - 1)), 0, 0,
                   kNone},
        FormatCase{"truncated_system_utf8", File(kAutomatic), File(kMachine + ";\xE2\x82"), 0, 0,
                   kNone},
        FormatCase{"user_file_at_size_limit", File(PaddedTo(kManual100, kLimit)), Absent(), 0, 100,
                   kNone},
        FormatCase{"oversized_user", File(PaddedTo(kManual100, kLimit + 1)), Absent(), 1009, 5000,
                   kUnset},
        FormatCase{"oversized_system", File(kAutomatic), File(PaddedTo(kMachine, kLimit + 1)), 0, 0,
                   kNone},
        FormatCase{"unreadable_user", Directory(), Absent(), 5, 5000, kUnset},
        FormatCase{"unreadable_system", File(kAutomatic), Directory(), 0, 0, kNone},
        FormatCase{"fifo_user_does_not_block", Fifo(), Absent(), 5, 5000, kUnset}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The machine-wide file comes from the first directory of XDG_CONFIG_DIRS
// that holds one; the per-user file from $HOME/.config when
// XDG_CONFIG_HOME is empty.
TEST(RegFileLocationTest, SearchesTheConfigurationDirectories) {
    XdgEnvironment environment;
    WriteWholeFile(environment.UserFile(), kAutomatic);
    // The first directory gets no file and the next two get different settings. Reading 6500
    // therefore proves both that the search goes on past a directory without a file and that it
    // stops at the first file found.
    WriteWholeFile(environment.SystemFile(1), kMachine);
    WriteWholeFile(environment.SystemFile(2), kHeader + kMachineKey + kSensor + "=dword:1\r\n");
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), 0);
    EXPECT_EQ(cct, 6500);

    // Relative and empty entries are passed over.
    const std::string root = environment.Root();
    // The list now holds a relative entry, an empty one and the directory of the third file, so
    // the setting 1 is expected. The change takes effect without any reset because the library
    // looks at the environment on each call.
    setenv("XDG_CONFIG_DIRS", ("dir1::" + root + "/dir2").c_str(), 1);
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), 0);
    EXPECT_EQ(cct, 1);

    // The automatic user file is still in its old place. Not finding it shows that the empty
    // variable sends the search to the home directory, where nothing has been written yet.
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), MIRROWEN_ERROR_FILE_NOT_FOUND);
    WriteWholeFile(root + "/nohome/.config/mirrowen/user.reg", kManual100);
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), 0);
    EXPECT_EQ(cct, 100);
}

}  // namespace
}  // namespace mirrowen_test
