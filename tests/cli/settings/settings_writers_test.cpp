// SPDX-License-Identifier: MIT
// Several `mirrowen settings set` programs at once, and ones killed with
// SIGKILL while they write: writers take turns through the lock file, so no
// value is lost, and a killed writer leaves the old file or the new one,
// whole, and nothing but the file and its lock file once the next writer
// has run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "chart_files.h"
#include "reg_text.h"
#include "reg_values.h"
#include "settings/settings_keys.h"
#include "target_program.h"
#include "xdg_environment.h"

#ifndef MIRROWEN_COMMAND
#error "MIRROWEN_COMMAND names the mirrowen program"
#endif

namespace {

using mirrowen::Hive;

// Starts `mirrowen ARGS...` (through the emulator of a cross build) with its
// output thrown away; its process id.
pid_t StartCommand(const std::vector<std::string>& args) {
    std::vector<std::string> all = mirrowen_test::TargetProgramArgs(MIRROWEN_COMMAND);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// `mirrowen settings set --quiet --file FILE ARGS...`.
pid_t StartSettingsSet(const std::string& file, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"settings", "set", "--quiet", "--file", file};
    all.insert(all.end(), args.begin(), args.end());
    return StartCommand(all);
}

int ExitCode(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Text(const std::string& path) {
    const Bytes bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

using mirrowen_test::ValueIn;

std::vector<std::uint8_t> Dword(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Three programs started at once, each setting its own value of one file,
// round after round: after each round every value is the one its writer
// set in that round (a writer that rewrote the file from an older reading
// would put an older value back), and every writer succeeded.
TEST(SettingsWritersTest, ConcurrentWritersLoseNothing) {
    ScratchDirectory dir;
    const std::string file = dir.File("shared.reg");
    // The factor as the command writes it: the shortest text of the double.
    auto factorData = [](int round) {
        char text[32];
        const double red = 0.001 * (100 + round);
        const std::string shortest(text, std::to_chars(text, text + sizeof text, red).ptr);
        return mirrowen_test::Utf16Bytes(std::u16string(shortest.begin(), shortest.end()) + u'\0');
    };
    int lost = 0;
    for (int round = 1; round <= 40; ++round) {
        char factors[64];
        std::snprintf(factors, sizeof factors, "%.17g,1,1", 0.001 * (100 + round));
        const pid_t writers[] = {
            StartSettingsSet(file, {"--manual", std::to_string(1000 + round)}),
            StartSettingsSet(file, {"--sensor", std::to_string(2000 + round)}),
            StartSettingsSet(file, {"--factors", factors}),
        };
        for (const pid_t writer : writers) {
            ASSERT_EQ(ExitCode(writer), 0) << "round " << round;
        }
        const std::string text = Text(file);
        lost += ValueIn(text, Hive::kCurrentUser, mirrowen::kManualCctValue) != Dword(1000 + round);
        lost +=
            ValueIn(text, Hive::kLocalMachine, mirrowen::kSensorCctValue) != Dword(2000 + round);
        lost += ValueIn(text, Hive::kLocalMachine, mirrowen::kRedFactorValue) != factorData(round);
    }
    EXPECT_EQ(lost, 0) << "values lost of 120";
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"shared.reg", "shared.reg.lock"}));
}

// Each write replaces the file whole: a reader, which takes no lock, finds
// the old settings or the new ones at any moment, never a part of a file.
TEST(SettingsWritersTest, ReaderSeesWholeFiles) {
    const mirrowen_test::XdgEnvironment environment;
    // A long file, so that writing it takes a while.
    std::string padding;
    for (int i = 0; i < 2000; ++i) {
        padding += "; a comment line to make the file longer\n";
    }
    mirrowen_test::WriteWholeFile(environment.UserFile(),
                                  "Windows Registry Editor Version 5.00\n" + padding);
    ASSERT_EQ(ExitCode(StartCommand({"settings", "set", "--manual", "1000"})), 0);
    // The writers run as their own programs, at full speed whatever runs
    // this test.
    const pid_t writers = fork();
    if (writers == 0) {
        int failed = 0;
        for (int i = 0; i < 100; ++i) {
            failed +=
                ExitCode(StartCommand({"settings", "set", "--manual", i % 2 ? "1000" : "2000"})) !=
                0;
        }
        _exit(failed == 0 ? 0 : 1);
    }
    int reads = 0;
    int wrong = 0;
    int status = 0;
    while (waitpid(writers, &status, WNOHANG) == 0) {
        RgbTriple factors;
        std::int32_t cct = 0;
        const std::int32_t result = GetTemperFollowValue(&factors, &cct);
        wrong += result != 0 || (cct != 1000 && cct != 2000);
        ++reads;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    EXPECT_EQ(wrong, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 0);
}

// Writers killed at every point of their run: the file is always the old
// version or the new one, whole, and after one more writer nothing is left
// beside it but its lock file.
TEST(SettingsWritersTest, KilledWriterLeavesOldOrNew) {
    ScratchDirectory dir;
    const std::string file = dir.File("user.reg");
    // A long file, so that writing it takes a while.
    std::string padding;
    for (int i = 0; i < 500; ++i) {
        padding += "; a comment line to make the file longer\n";
    }
    mirrowen_test::WriteWholeFile(file, "Windows Registry Editor Version 5.00\n" + padding);
    ASSERT_EQ(ExitCode(StartSettingsSet(file, {"--manual", "1"})), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(ExitCode(StartSettingsSet(file, {"--manual", "1"})), 0);
    const long once = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
    std::mt19937 random(4242);
    std::uniform_int_distribution<long> delay(0, once + 500);
    std::string before = Text(file);
    std::uint32_t value = 1;
    int changed = 0;
    for (std::uint32_t round = 2; round < 42; ++round) {
        const pid_t writer = StartSettingsSet(file, {"--manual", std::to_string(round)});
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(writer, SIGKILL);
        ExitCode(writer);
        const std::string after = Text(file);
        const std::optional<std::vector<std::uint8_t>> manual =
            ValueIn(after, Hive::kCurrentUser, mirrowen::kManualCctValue);
        ASSERT_TRUE(manual == Dword(value) || manual == Dword(round)) << "round " << round;
        if (manual == Dword(round)) {
            // The new version: the old one with that one line changed.
            char oldLine[16];
            char newLine[16];
            std::snprintf(oldLine, sizeof oldLine, "dword:%08x", static_cast<unsigned>(value));
            std::snprintf(newLine, sizeof newLine, "dword:%08x", static_cast<unsigned>(round));
            std::string expected = before;
            expected.replace(expected.rfind(oldLine), std::strlen(oldLine), newLine);
            ASSERT_EQ(after, expected) << "round " << round;
            value = round;
            ++changed;
        } else {
            ASSERT_EQ(after, before) << "round " << round;
        }
        before = after;
        for (const std::string& name : Names(dir.Path())) {
            ASSERT_TRUE(name == "user.reg" || name == "user.reg.lock" ||
                        name.rfind(".user.reg.mirrowen-", 0) == 0)
                << name;
        }
    }
    ASSERT_EQ(ExitCode(StartSettingsSet(file, {"--manual", "99"})), 0);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"user.reg", "user.reg.lock"}));
    // How many of the killed writers had replaced the file already.
    RecordProperty("replaced_before_the_kill", changed);
}

}  // namespace
