// SPDX-License-Identifier: MIT
// mirrowen settings set outside Windows: the .reg files it writes are the
// ones the library reads, replaced whole, with their permissions and
// links, and never when they do not parse or are read-only; writers take
// turns through a lock file beside each, which is never a link or a FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "chart_files.h"
#include "cli/platform/file_lock.h"
#include "reg_text.h"
#include "settings/settings_keys.h"
#include "xdg_environment.h"

namespace {

using mirrowen::Hive;
using mirrowen_test::DwordLine;
using mirrowen_test::TextLine;
using mirrowen_test::XdgEnvironment;

const std::string kHeader = "Windows Registry Editor Version 5.00\n";
const std::string kUserKey = mirrowen_test::Section(Hive::kCurrentUser) + "\n";
const std::string kPrinterKey = mirrowen_test::Section(Hive::kLocalMachine) + "\n";

std::string Mode(int mode) { return DwordLine(mirrowen::kModeValue, mode) + "\n"; }
std::string Manual(int cct) { return DwordLine(mirrowen::kManualCctValue, cct) + "\n"; }
std::string Sensor(int cct) { return DwordLine(mirrowen::kSensorCctValue, cct) + "\n"; }

std::string Text(const std::string& path) {
    const Bytes bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(SettingsFilesTest, WritesTheFilesTheLibraryReads) {
    const XdgEnvironment environment;
    ASSERT_EQ(RunCommand({"settings", "set", "--manual", "4000", "--sensor", "10"}), 0);
    EXPECT_EQ(Text(environment.UserFile()), kHeader + "\n" + kUserKey + Mode(2) + Manual(4000));
    // No machine-wide file anywhere: the first folder of XDG_CONFIG_DIRS gets it.
    EXPECT_EQ(Text(environment.SystemFile(0)), kHeader + "\n" + kPrinterKey + Sensor(10));

    // Where the library finds one further on, that one is written.
    std::filesystem::remove(environment.SystemFile(0));
    mirrowen_test::WriteWholeFile(environment.SystemFile(2), kHeader + kPrinterKey);
    std::string err;
    ASSERT_EQ(RunCommand({"settings", "set", "--sensor", "20"}, nullptr, &err), 0);
    EXPECT_NE(err.find(environment.SystemFile(2)), std::string::npos) << err;
    EXPECT_FALSE(Exists(environment.SystemFile(0)));
    EXPECT_EQ(Text(environment.SystemFile(2)), kHeader + kPrinterKey + Sensor(20));
}

TEST(SettingsFilesTest, GivenFileHoldsBothHives) {
    const XdgEnvironment environment;
    const std::string file = environment.Root() + "/export/colour.reg";
    ASSERT_EQ(RunCommand({"settings", "set", "--file", file, "--auto", "--factors", "1,0.5,0.25"}),
              0);
    EXPECT_EQ(Text(file), kHeader + "\n" + kUserKey + Mode(1) + "\n" + kPrinterKey +
                              TextLine(mirrowen::kRedFactorValue, "1") + "\n" +
                              TextLine(mirrowen::kGreenFactorValue, "0.5") + "\n" +
                              TextLine(mirrowen::kBlueFactorValue, "0.25") + "\n");
    EXPECT_FALSE(Exists(environment.UserFile()));
    EXPECT_FALSE(Exists(environment.SystemFile(0)));
}

TEST(SettingsFilesTest, LeavesAFileThatDoesNotParse) {
    const XdgEnvironment environment;
    const std::string broken =
        kHeader + kUserKey + Manual(1) + mirrowen_test::Ascii(mirrowen::kManualCctValue) + "=2\n";
    mirrowen_test::WriteWholeFile(environment.UserFile(), broken);
    std::string err;
    EXPECT_EQ(RunCommand({"settings", "set", "--manual", "5", "--sensor", "7"}, nullptr, &err), 1);
    EXPECT_NE(err.find("mirrowen settings set: '" + environment.UserFile() +
                       "' does not follow the .reg format at line 4: not a key line"),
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
    std::filesystem::create_directories(
        std::filesystem::path(environment.UserFile()).parent_path());
    std::filesystem::create_symlink(target, environment.UserFile());

    ASSERT_EQ(RunCommand({"settings", "set", "--off"}), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(environment.UserFile()));
    EXPECT_EQ(Text(target), kHeader + "\n" + kUserKey + Mode(0));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing beside it but its writers' lock file.
    std::set<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(environment.Root() + "/dotfiles")) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"user.reg", "user.reg.lock"}));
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

// A name with a newline in it stays on the one line of its message.
TEST(SettingsFilesTest, NamesStayOnOneLine) {
    const XdgEnvironment environment;
    const std::string file = environment.Root() + "/new\nline.reg";
    std::string err;
    ASSERT_EQ(RunCommand({"settings", "set", "--off", "--file", file}, nullptr, &err), 0) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find("/new\\nline.reg'"), std::string::npos) << err;
    mirrowen_test::WriteWholeFile(file, "not a settings file\n");
    ASSERT_EQ(RunCommand({"settings", "set", "--off", "--file", file}, nullptr, &err), 1);
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find("/new\\nline.reg' does not follow the .reg format at line 1"),
              std::string::npos)
        << err;
}

// A read-only file is left as it is, with a message that says so, and
// nothing of the command is written elsewhere either.
TEST(SettingsFilesTest, LeavesAReadOnlyFileAlone) {
    const XdgEnvironment environment;
    for (const bool machine : {true, false}) {
        const std::string file = machine ? environment.SystemFile(0) : environment.UserFile();
        const std::string other = machine ? environment.UserFile() : environment.SystemFile(0);
        const std::string before =
            kHeader + (machine ? kPrinterKey + Sensor(1) : kUserKey + Mode(1));
        mirrowen_test::WriteWholeFile(file, before);
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        std::string err;
        EXPECT_EQ(RunCommand({"settings", "set", "--manual", "5", "--sensor", "7"}, nullptr, &err),
                  1);
        EXPECT_EQ(err,
                  "mirrowen settings set: '" + file +
                      "' is read-only; it was left as it is (make it writable to change it)\n");
        EXPECT_EQ(Text(file), before);
        EXPECT_FALSE(Exists(other));
        std::filesystem::remove(file);
    }
}

// A lock file that is not a regular file of its own is refused at once in
// one line, and nothing is made: a FIFO (whose open would wait for a
// writer for ever), a dangling symbolic link (through which the writer,
// root too, would make the file it names wherever that is), a link to a
// lock file elsewhere.
TEST(SettingsFilesTest, RefusesALockFileThatIsNoRegularFile) {
    const XdgEnvironment environment;
    const std::string file = environment.Root() + "/colour.reg";
    const std::string lock = file + ".lock";
    const std::string elsewhere = environment.Root() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    mirrowen_test::WriteWholeFile(elsewhere + "/real.lock", "");
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [&] { return mkfifo(lock.c_str(), 0600) == 0; }, "it is not a regular file"},
        {"dangling link", [&] { return symlink((elsewhere + "/made").c_str(), lock.c_str()) == 0; },
         "it is a symbolic link"},
        {"link to a file",
         [&] { return symlink((elsewhere + "/real.lock").c_str(), lock.c_str()) == 0; },
         "it is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        // A writer that waits in the open of the FIFO is let go after 5 s,
        // so that it fails the test rather than hang it.
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done.load() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const int fd = done.load() ? -1 : open(lock.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                close(fd);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        std::string err;
        const int code = RunCommand({"settings", "set", "--file", file, "--manual", "1"}, nullptr,
                                    &err);
        const auto took = std::chrono::steady_clock::now() - start;
        done = true;
        watchdog.join();
        EXPECT_EQ(code, 1);
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_EQ(err, "mirrowen settings set: cannot write '" + file +
                           "': cannot open the lock file '" + lock + "': " + c.reason + "\n");
        EXPECT_FALSE(Exists(file));
        EXPECT_FALSE(Exists(elsewhere + "/made"));
        EXPECT_EQ(Text(elsewhere + "/real.lock"), "");
        std::filesystem::remove(lock);
    }
}

// A second writer waits while the first holds the lock, and goes on once
// it lets go; one held for longer than the writer waits makes it give up
// without writing.
TEST(SettingsFilesTest, WritersTakeTurns) {
    const XdgEnvironment environment;
    const std::string file = environment.Root() + "/turns.reg";
    ASSERT_EQ(RunCommand({"settings", "set", "--file", file, "--manual", "1"}), 0);
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        mirrowen_cli::FileLock lock;
        std::string error;
        if (!lock.Acquire(file + ".lock", std::chrono::milliseconds(0), &error) ||
            write(locked[1], "x", 1) != 1) {
            _exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    close(locked[0]);
    close(locked[1]);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunCommand({"settings", "set", "--file", file, "--manual", "2", "-q"}), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Text(file), kHeader + "\n" + kUserKey + Mode(2) + Manual(2));

    mirrowen_cli::FileLock lock;
    std::string error;
    ASSERT_TRUE(lock.Acquire(file + ".lock", std::chrono::milliseconds(0), &error)) << error;
    const std::string held = Text(file);
    std::string err;
    EXPECT_EQ(RunCommand({"settings", "set", "--file", file, "--manual", "3"}, nullptr, &err), 1);
    EXPECT_EQ(err, "mirrowen settings set: '" + file +
                       "' is being written by another writer, which has held its lock file for 3 "
                       "seconds; nothing was written (try again)\n");
    EXPECT_EQ(Text(file), held);
}

}  // namespace
