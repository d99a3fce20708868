// SPDX-License-Identifier: MIT
// mirrowen settings set --file PATH, on Windows as elsewhere: every value
// goes into that one .reg file (made with its folder, or changed keeping
// every other byte), a read-only one is left alone, and the places the
// library reads (the registry on Windows) stay untouched; on Windows a
// lock file that is a link is refused.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <memory>
#include <string>

#include "chart_files.h"
#include "hive_writer.h"
#include "reg_text.h"
#include "settings/settings_keys.h"
#if defined(_WIN32)
#include "cli/platform/wide_text_win32.h"
#endif

namespace {

using mirrowen::Hive;
using mirrowen_test::DwordLine;
using mirrowen_test::Section;
using mirrowen_test::TextLine;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Text(const std::string& path) {
    const Bytes bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(SettingsSetFileTest, WritesTheGivenFileOnly) {
    // Empty hives while the writer lives: what the library reads.
    const std::unique_ptr<mirrowen_test::HiveWriter> hives = mirrowen_test::MakeHiveWriter();
    ScratchDirectory dir;
    const std::string file = dir.File("export/colour.reg");
    std::string err;
    ASSERT_EQ(RunCommand({"settings", "set", "--file", file, "--manual", "4000", "--sensor", "6500",
                          "--factors", "0.9,0.95,1"},
                         nullptr, &err),
              0)
        << err;
    EXPECT_NE(err.find("in '"), std::string::npos) << err;
    EXPECT_EQ(Text(file), "Windows Registry Editor Version 5.00\n\n" + Section(Hive::kCurrentUser) +
                              "\n" + DwordLine(mirrowen::kModeValue, 2) + "\n" +
                              DwordLine(mirrowen::kManualCctValue, 4000) + "\n\n" +
                              Section(Hive::kLocalMachine) + "\n" +
                              DwordLine(mirrowen::kSensorCctValue, 6500) + "\n" +
                              TextLine(mirrowen::kRedFactorValue, "0.9") + "\n" +
                              TextLine(mirrowen::kGreenFactorValue, "0.95") + "\n" +
                              TextLine(mirrowen::kBlueFactorValue, "1") + "\n");
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), MIRROWEN_ERROR_FILE_NOT_FOUND);
}

// A UTF-16LE file with CR LF and comments, as regedit saves one: only the
// line of the value set changes.
TEST(SettingsSetFileTest, KeepsEveryOtherByte) {
    ScratchDirectory dir;
    const std::string file = dir.File("regedit.reg");
    const std::string start = "Windows Registry Editor Version 5.00\r\n\r\n; kept\r\n" +
                              Section(Hive::kCurrentUser) + "\r\n";
    const std::string end = "\r\n\"Other\"=\"kept too\"\r\n";
    mirrowen_test::WriteBytes(
        file, ToBytes(mirrowen_test::Utf16File(start + DwordLine(mirrowen::kModeValue, 1) + end)));
    ASSERT_EQ(RunCommand({"settings", "set", "--file", file, "--off", "-q"}), 0);
    EXPECT_EQ(Text(file),
              mirrowen_test::Utf16File(start + DwordLine(mirrowen::kModeValue, 0) + end));
}

TEST(SettingsSetFileTest, LeavesAReadOnlyFileAlone) {
    ScratchDirectory dir;
    const std::string file = dir.File("locked.reg");
    const std::string before = "Windows Registry Editor Version 5.00\n";
    mirrowen_test::WriteBytes(file, ToBytes(before));
    namespace fs = std::filesystem;
    const fs::perms writable =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(fs::u8path(file), writable, fs::perm_options::remove);
    std::string err;
    EXPECT_EQ(RunCommand({"settings", "set", "--file", file, "--off"}, nullptr, &err), 1);
    EXPECT_NE(err.find("is read-only; it was left as it is"), std::string::npos) << err;
    EXPECT_EQ(Text(file), before);
    fs::permissions(fs::u8path(file), fs::perms::owner_write, fs::perm_options::add);
}

#if defined(_WIN32)
// A lock file that is a link (a reparse point) is refused at once in one
// line, and nothing is made, not even the file it names.
TEST(SettingsSetFileTest, RefusesALockFileThatIsALink) {
    ScratchDirectory dir;
    const std::string file = dir.File("colour.reg");
    const std::string made = dir.File("made.lock");
    namespace fs = std::filesystem;
    // Without the privilege to make links, where developer mode allows it;
    // Wine answers success and makes none.
    const std::wstring lock = mirrowen_cli::WideFromUtf8(file + ".lock");
    const DWORD unprivileged = 0x2;
    const bool linked =
        CreateSymbolicLinkW(lock.c_str(), mirrowen_cli::WideFromUtf8(made).c_str(), unprivileged);
    const DWORD attributes = GetFileAttributesW(lock.c_str());
    if (!linked || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "no symbolic link can be made here";
    }
    std::string err;
    EXPECT_EQ(RunCommand({"settings", "set", "--file", file, "--off"}, nullptr, &err), 1);
    EXPECT_NE(err.find("cannot open the lock file '" + file +
                       ".lock': it is a link (a reparse point)\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(fs::u8path(file)));
    EXPECT_FALSE(fs::exists(fs::u8path(made)));
}
#endif

}  // namespace
