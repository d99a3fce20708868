// SPDX-License-Identifier: MIT
// `mirrowen sensor run` as a service runs it, over a fake sysfs tree whose
// light the test changes: the first reading published at once, a new store
// readable by all, a steady light not rewritten, a step change published
// within a minute at its settled value, and SIGTERM ending it at once with
// status 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reg_values.h"
#include "scratch_directory.h"
#include "settings/settings_keys.h"
#include "target_program.h"

#ifndef MIRROWEN_COMMAND
#error "MIRROWEN_COMMAND names the mirrowen program"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Replaces `path` whole, as sysfs shows a new value at once.
void WriteAttribute(const std::string& path, const std::string& text) {
    const std::string next = path + ".new";
    std::ofstream(next) << text << "\n";
    std::filesystem::rename(next, path);
}

// SensorCCT in the .reg file `path`, if it holds one.
std::optional<std::int32_t> PublishedSetting(const std::string& path) {
    return mirrowen_test::DwordIn(path, mirrowen::Hive::kLocalMachine, mirrowen::kSensorCctValue);
}

// Waits up to `seconds` for the file to hold `setting`; the time it took.
std::optional<double> WaitForSetting(const std::string& path, std::int32_t low,
                                     std::int32_t high, double seconds) {
    const Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const std::optional<std::int32_t> setting = PublishedSetting(path);
        if (setting && *setting >= low && *setting <= high) {
            return std::chrono::duration<double>(Clock::now() - start).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

// A started program, killed when the test ends before it stopped it.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(SensorRun, PublishesAtOnceFollowsAStepAndStopsOnSigterm) {
    mirrowen_test::ScratchDirectory scratch;
    const std::string device = scratch.File("iio/iio:device0");
    std::filesystem::create_directories(device);
    WriteAttribute(device + "/name", "als");
    WriteAttribute(device + "/in_illuminance_input", "300");
    WriteAttribute(device + "/in_colortemp_input", "5000");
    const std::string store = scratch.File("etc/system.reg");

    std::vector<std::string> args = mirrowen_test::TargetProgramArgs(MIRROWEN_COMMAND);
    for (const char* arg : {"sensor", "run", "--interval", "0.25", "--iio-root"}) {
        args.push_back(arg);
    }
    args.push_back(scratch.File("iio"));
    args.push_back("--file");
    args.push_back(store);
    // Its relay socket beside the rest, not the service's in /run.
    args.push_back("--relay-socket");
    args.push_back(scratch.File("night-light.socket"));
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // A tight umask of the caller: the store is still made readable by all.
    const mode_t umaskBefore = umask(077);
    Child started;
    const pid_t child = started.pid = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        execvp(argv[0], argv.data());
        _exit(127);
    }
    umask(umaskBefore);
    ASSERT_GT(child, 0);

    // The first reading at once (the program's start included).
    EXPECT_TRUE(WaitForSetting(store, 5000, 5000, 10.0));
    struct stat first = {};
    ASSERT_EQ(stat(store.c_str(), &first), 0);
    EXPECT_EQ(first.st_mode & 0777, 0644u);

    // A steady light wandering by 0.3 % is not written again.
    for (const char* wander : {"5015", "4985", "5010", "4990", "5000", "5015"}) {
        WriteAttribute(device + "/in_colortemp_input", wander);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    struct stat steady = {};
    ASSERT_EQ(stat(store.c_str(), &steady), 0);
    EXPECT_EQ(steady.st_ino, first.st_ino) << "the store was rewritten for wander";

    // A step to tungsten light, published within a minute at its value.
    WriteAttribute(device + "/in_colortemp_input", "2856");
    const std::optional<double> took = WaitForSetting(store, 2830, 2880, 60.0);
    ASSERT_TRUE(took) << "SensorCCT: " << PublishedSetting(store).value_or(-1);
    EXPECT_LT(*took, 60.0);

    const Clock::time_point asked = Clock::now();
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    started.pid = -1;
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 1.0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
