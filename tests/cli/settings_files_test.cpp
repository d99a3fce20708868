// SPDX-License-Identifier: MIT
// mirrowen settings set outside Windows: the .reg files it writes are the
// ones the library reads, replaced whole, with their permissions and
// links, and never when they do not parse.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "chart_files.h"
#include "xdg_environment.h"

namespace {

using mirrowen_test::XdgEnvironment;

const std::string kHeader = "Windows Registry Editor Version 5.00\n";
const std::string kUserKey = "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvel\\Ombrell\\ColorFollow]\n";
const std::string kPrinterKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Glasswick\\Printer]\n";

std::string Text(const std::string& path) {
    const Bytes bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(SettingsFilesTest, WritesTheFilesTheLibraryReads) {
    const XdgEnvironment environment;
    ASSERT_EQ(RunCommand({"settings", "set", "--manual", "4000", "--sensor", "10"}), 0);
    EXPECT_EQ(Text(environment.UserFile()),
              kHeader + "\n" + kUserKey +
                  "\"AutoColorFollow\"=dword:00000002\n\"ManualCCT\"=dword:00000fa0\n");
    // No machine-wide file anywhere: the first folder of XDG_CONFIG_DIRS gets it.
    EXPECT_EQ(Text(environment.SystemFile(0)),
              kHeader + "\n" + kPrinterKey + "\"SensorCCT\"=dword:0000000a\n");

    // Where the library finds one further on, that one is written.
    std::filesystem::remove(environment.SystemFile(0));
    mirrowen_test::WriteWholeFile(environment.SystemFile(2), kHeader + kPrinterKey);
    std::string err;
    ASSERT_EQ(RunCommand({"settings", "set", "--sensor", "20"}, nullptr, &err), 0);
    EXPECT_NE(err.find(environment.SystemFile(2)), std::string::npos) << err;
    EXPECT_FALSE(Exists(environment.SystemFile(0)));
    EXPECT_EQ(Text(environment.SystemFile(2)),
              kHeader + kPrinterKey + "\"SensorCCT\"=dword:00000014\n");
}

TEST(SettingsFilesTest, GivenFileHoldsBothHives) {
    const XdgEnvironment environment;
    const std::string file = environment.Root() + "/export/colour.reg";
    ASSERT_EQ(RunCommand({"settings", "set", "--file", file, "--auto", "--factors", "1,0.5,0.25"}),
              0);
    EXPECT_EQ(Text(file), kHeader + "\n" + kUserKey + "\"AutoColorFollow\"=dword:00000001\n\n" +
                              kPrinterKey + "\"r\"=\"1\"\n\"g\"=\"0.5\"\n\"b\"=\"0.25\"\n");
    EXPECT_FALSE(Exists(environment.UserFile()));
    EXPECT_FALSE(Exists(environment.SystemFile(0)));
}

TEST(SettingsFilesTest, LeavesAFileThatDoesNotParse) {
    const XdgEnvironment environment;
    const std::string broken = kHeader + kUserKey + "\"ManualCCT\"=dword:1\nManualCCT=2\n";
    mirrowen_test::WriteWholeFile(environment.UserFile(), broken);
    std::string err;
    EXPECT_EQ(RunCommand({"settings", "set", "--manual", "5", "--sensor", "7"}, nullptr, &err), 1);
    EXPECT_NE(err.find("mirrowen settings set: " + environment.UserFile() +
                       ": line 4: not a key line"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_EQ(Text(environment.UserFile()), broken);
    // Nothing of the command was written, the machine-wide value neither.
    EXPECT_FALSE(Exists(environment.SystemFile(0)));

    std::string out;
    EXPECT_EQ(RunCommand({"settings"}, &out), 0);
    EXPECT_NE(out.find(environment.UserFile() + " (does not follow the .reg format: line 4: "),
              std::string::npos)
        << out;
}

TEST(SettingsFilesTest, KeepsPermissionsAndLinks) {
    const XdgEnvironment environment;
    const std::string target = environment.Root() + "/dotfiles/user.reg";
    mirrowen_test::WriteWholeFile(target, kHeader);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    std::filesystem::create_directories(std::filesystem::path(environment.UserFile()).parent_path());
    std::filesystem::create_symlink(target, environment.UserFile());

    ASSERT_EQ(RunCommand({"settings", "set", "--off"}), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(environment.UserFile()));
    EXPECT_EQ(Text(target), kHeader + "\n" + kUserKey + "\"AutoColorFollow\"=dword:00000000\n");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // No new file left beside it.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(environment.Root() + "/dotfiles")) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(SettingsFilesTest, SaysWhatTheMachineWideValuesNeed) {
    const XdgEnvironment environment;
    // A file where the folder would have to be: the folder cannot be made.
    mirrowen_test::WriteWholeFile(environment.Root() + "/dir0/mirrowen", "");
    std::string err;
    EXPECT_EQ(RunCommand({"settings", "set", "--sensor", "1"}, nullptr, &err), 1);
    EXPECT_NE(err.find("apply to the whole machine: run the command as root"), std::string::npos)
        << err;

    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "", 1);
    EXPECT_EQ(RunCommand({"settings", "set", "--off"}, nullptr, &err), 1);
    EXPECT_NE(err.find("neither XDG_CONFIG_HOME nor HOME"), std::string::npos) << err;
}

// Each write replaces the file whole: a reader at any moment finds the old
// settings or the new ones, never a part of a file.
TEST(SettingsSetConcurrencyTest, ReaderSeesWholeFiles) {
    const XdgEnvironment environment;
    // A long file, so that writing it takes a while.
    std::string padding;
    for (int i = 0; i < 2000; ++i) {
        padding += "; a comment line to make the file longer\n";
    }
    mirrowen_test::WriteWholeFile(environment.UserFile(), kHeader + padding);
    ASSERT_EQ(RunCommand({"settings", "set", "--manual", "1000"}), 0);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load()) {
            RgbTriple factors;
            std::int32_t cct = 0;
            const std::int32_t result = GetTemperFollowValue(&factors, &cct);
            if (result != 0 || (cct != 1000 && cct != 2000)) {
                ++wrong;
            }
            ++reads;
        }
    });
    int failed = 0;
    for (int i = 0; i < 200; ++i) {
        failed += RunCommand({"settings", "set", "--quiet", "--manual", i % 2 ? "1000" : "2000"});
    }
    done = true;
    reader.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
