// SPDX-License-Identifier: MIT
// GetTemperFollowValue from several threads while another program replaces
// both settings files by rename, each time with a complete other version:
// every answer must be the one that one version of each file gives, never
// the mode of one user file with the manual setting of another, or factors
// from two machine-wide files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mirrowen.h"
#include "reg_text.h"
#include "settings/settings_keys.h"
#include "xdg_environment.h"

namespace {

using mirrowen::Hive;
using mirrowen_test::DwordLine;
using mirrowen_test::Section;
using mirrowen_test::TextLine;
using mirrowen_test::WriteWholeFile;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

std::string UserVersion(int mode, int manual) {
    return kHeader + Section(Hive::kCurrentUser) + "\n" + DwordLine(mirrowen::kModeValue, mode) +
           "\n" + DwordLine(mirrowen::kManualCctValue, manual) + "\n";
}

std::string SystemVersion(int sensor, const char* r, const char* g, const char* b) {
    return kHeader + Section(Hive::kLocalMachine) + "\n" +
           DwordLine(mirrowen::kSensorCctValue, sensor) + "\n" +
           TextLine(mirrowen::kRedFactorValue, r) + "\n" +
           TextLine(mirrowen::kGreenFactorValue, g) + "\n" +
           TextLine(mirrowen::kBlueFactorValue, b) + "\n";
}

struct Answer {
    std::int32_t result;
    std::int32_t cct;
    RgbTriple factors;
    bool operator==(const Answer& o) const {
        return result == o.result && cct == o.cct && factors.red == o.factors.red &&
               factors.green == o.factors.green && factors.blue == o.factors.blue;
    }
};

Answer Read() {
    Answer a = {0, 0, {0, 0, 0}};
    a.result = GetTemperFollowValue(&a.factors, &a.cct);
    return a;
}

// Enough calls and renames to see a mix many times over, as the reading
// used to mix; the time limit only bounds a run on a very slow machine.
constexpr int kReaders = 4;
constexpr long kMinReads = 4000;
constexpr long kMinRenames = 400;
constexpr auto kTimeLimit = std::chrono::seconds(60);

TEST(ConcurrencyTest, SettingsFilesReplacedByRenameGiveOneVersionEach) {
    mirrowen_test::XdgEnvironment xdg;
    // Automatic, manual and off; two machine-wide versions.
    const std::vector<std::string> users = {UserVersion(1, 111), UserVersion(2, 222),
                                            UserVersion(0, 333)};
    const std::vector<std::string> systems = {SystemVersion(1000, "0.5", "0.25", "0.125"),
                                              SystemVersion(2000, "0.9", "0.8", "0.7")};
    const std::string user = xdg.UserFile();
    const std::string system = xdg.SystemFile(0);

    // Every whole answer, one per pair of versions.
    std::vector<Answer> whole;
    for (const std::string& u : users) {
        for (const std::string& s : systems) {
            WriteWholeFile(user, u);
            WriteWholeFile(system, s);
            whole.push_back(Read());
        }
    }
    ASSERT_EQ(whole[0], (Answer{0, 1000, {0.5, 0.25, 0.125}}));
    ASSERT_EQ(whole[1], (Answer{0, 2000, {0.9, 0.8, 0.7}}));
    ASSERT_EQ(whole[2], (Answer{0, 222, {0, 0, 0}}));
    ASSERT_EQ(whole[4], (Answer{3, 5000, {1, 1, 1}}));

    std::vector<std::string> userFiles;
    std::vector<std::string> systemFiles;
    for (std::size_t i = 0; i < users.size(); ++i) {
        userFiles.push_back(xdg.Root() + "/user-" + std::to_string(i) + ".reg");
        WriteWholeFile(userFiles.back(), users[i]);
    }
    for (std::size_t i = 0; i < systems.size(); ++i) {
        systemFiles.push_back(xdg.Root() + "/system-" + std::to_string(i) + ".reg");
        WriteWholeFile(systemFiles.back(), systems[i]);
    }

    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::atomic<long> renames{0};
    std::atomic<long> mixed{0};
    std::atomic<std::int32_t> mixedCct{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const Answer a = Read();
                bool known = false;
                for (const Answer& w : whole) {
                    known = known || a == w;
                }
                if (!known) {
                    mixed.fetch_add(1);
                    mixedCct.store(a.cct);
                }
                reads.fetch_add(1);
            }
        });
    }
    // Copies of the versions renamed over the files, as a program that
    // saves its settings safely does; the two files change out of step.
    std::thread writer([&] {
        const std::string userNext = user + ".new";
        const std::string systemNext = system + ".new";
        for (long i = 0; !stop.load(); ++i) {
            std::filesystem::copy_file(userFiles[i % 3], userNext,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(userNext, user);
            std::filesystem::copy_file(systemFiles[i % 2], systemNext,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(systemNext, system);
            renames.fetch_add(2);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    while ((reads.load() < kMinReads || renames.load() < kMinRenames) &&
           std::chrono::steady_clock::now() - start < kTimeLimit && mixed.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    writer.join();
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(mixed.load(), 0) << "answers mixed from two versions, such as one with the setting "
                               << mixedCct.load() << ", in " << reads.load() << " calls";
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(renames.load(), 0);
}

}  // namespace
