// SPDX-License-Identifier: MIT
// GetTemperFollowValue while its stand-in settings files change under it,
// and over thousands of failing reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mirrowen.h"
#include "open_descriptors.h"
#include "reg_text.h"
#include "settings/settings_keys.h"
#include "xdg_environment.h"

namespace {

using mirrowen::Hive;
using mirrowen_test::DwordLine;
using mirrowen_test::Name;
using mirrowen_test::Section;
using mirrowen_test::TextLine;
using mirrowen_test::WriteWholeFile;
using mirrowen_test::XdgEnvironment;

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string kUserSection = Section(Hive::kCurrentUser) + "\r\n";

// A user file with the given mode; every version holds the same manual
// setting, so that a call which reads the mode from one version and the
// setting from the next still gives one version's outcome.
std::string UserFile(int mode) {
    return kHeader + kUserSection + DwordLine(mirrowen::kModeValue, mode) + "\r\n" +
           DwordLine(mirrowen::kManualCctValue, 100) + "\r\n";
}

const std::string kSystemFile =
    kHeader + Section(Hive::kLocalMachine) + "\r\n" +
    DwordLine(mirrowen::kSensorCctValue, 6500) + "\r\n" +
    TextLine(mirrowen::kRedFactorValue, "0.9") + "\r\n" +
    TextLine(mirrowen::kGreenFactorValue, "0.95") + "\r\n" +
    TextLine(mirrowen::kBlueFactorValue, "1") + "\r\n";

struct Outcome {
    std::int32_t result;
    std::int32_t cct;
    RgbTriple factors;
};

bool operator==(const Outcome& a, const Outcome& b) {
    return a.result == b.result && a.cct == b.cct && a.factors.red == b.factors.red &&
           a.factors.green == b.factors.green && a.factors.blue == b.factors.blue;
}

Outcome Read() {
    Outcome o = {0, 0, {0, 0, 0}};
    o.result = GetTemperFollowValue(&o.factors, &o.cct);
    return o;
}

TEST(SettingsFaultTest, FileReplacedWhileReadGivesOneVersionsOutcome) {
    XdgEnvironment xdg;
    WriteWholeFile(xdg.SystemFile(0), kSystemFile);
    const std::string user = xdg.UserFile();
    const int modes[] = {1, 2, 0};  // automatic, manual, off
    std::vector<std::string> versions;
    std::vector<Outcome> expected;
    for (int mode : modes) {
        versions.push_back(xdg.Root() + "/user-" + std::to_string(mode) + ".reg");
        WriteWholeFile(versions.back(), UserFile(mode));
        WriteWholeFile(user, UserFile(mode));
        expected.push_back(Read());
    }
    ASSERT_EQ(expected[0], (Outcome{0, 6500, {0.9, 0.95, 1}}));
    ASSERT_EQ(expected[1], (Outcome{0, 100, {0, 0, 0}}));
    ASSERT_EQ(expected[2], (Outcome{3, 5000, {1, 1, 1}}));

    // Another thread renames fresh copies of the versions over the file, as
    // a program that saves its settings safely does.
    std::atomic<bool> done{false};
    std::atomic<int> replacements{0};
    std::thread replacer([&] {
        const std::string next = user + ".new";
        for (int i = 0; !done.load(); ++i) {
            std::filesystem::copy_file(versions[i % 3], next,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(next, user);
            replacements.fetch_add(1);
        }
    });
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 1000 || replacements.load() < 100; ++i) {
        const Outcome o = Read();
        bool known = false;
        for (std::size_t v = 0; v < expected.size(); ++v) {
            if (o == expected[v]) {
                ++seen[v];
                known = true;
            }
        }
        if (!known) {
            done = true;
            replacer.join();
            FAIL() << "call " << i << ": result " << o.result << ", setting " << o.cct;
        }
    }
    done = true;
    replacer.join();
    EXPECT_GT(seen[0] + seen[1] + seen[2], 0);
}

TEST(SettingsFaultTest, ThousandsOfFailingReadsLeaveNoDescriptorOpen) {
    XdgEnvironment xdg;
    const std::string user = xdg.UserFile();
    const std::string system = xdg.SystemFile(0);
    RgbTriple factors;
    std::int32_t cct;
    const std::size_t before = mirrowen_test::OpenDescriptors();
    for (int round = 0; round < 4; ++round) {
        std::filesystem::remove_all(user);
        std::filesystem::remove_all(system);
        std::int32_t expected = 0;
        switch (round) {
            case 0: expected = 2; break;  // no files at all
            case 1:                       // not the format
                WriteWholeFile(user, kHeader + kUserSection +
                                         Name(mirrowen::kManualCctValue) + "=dword:1x\r\n");
                expected = 1009;
                break;
            case 2:  // not a regular file
                std::filesystem::create_directories(user);
                expected = 5;
                break;
            case 3:  // automatic mode, the machine-wide file not readable
                WriteWholeFile(user, UserFile(1));
                std::filesystem::create_directories(system);
                expected = 0;
                break;
        }
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(GetTemperFollowValue(&factors, &cct), expected) << "round " << round;
        }
    }
    EXPECT_EQ(mirrowen_test::OpenDescriptors(), before);
}

}  // namespace
