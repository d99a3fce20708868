// SPDX-License-Identifier: MIT
// Many threads calling the library at once, each with its own images, files
// and triples and all reading the same settings: every result must be the
// one the same call gives alone. Run under ThreadSanitizer (the tsan
// preset) this also shows that the calls share no unguarded state.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "mirrowen.h"
#include "reg_text.h"
#include "scratch_directory.h"
#include "test_bitmap.h"
#include "settings/settings_keys.h"
#include "xdg_environment.h"

namespace {

using mirrowen_test::Bytes;

// Eight threads share six jobs, so threads 6 and 7 repeat jobs 0 and 1: two threads then read the
// same source file at the same time, each writing its own output.
constexpr int kThreads = 8;
constexpr int kRounds = 20;

// One thread's work: an image in memory, a bitmap file and its settings.
struct Job {
    // Width and height size both the generated bitmap and the image passed to the library; cct
    // goes to the calls as it stands, including zero and negative settings.
    std::int32_t width;
    std::int32_t height;
    std::int32_t cct;
    RgbTriple factors;
};

// The widths cover rows with and without padding: 64 pixels take 192 bytes and need none, while 33
// pixels take 99 and are padded to 100.
const Job kJobs[] = {
    {64, 48, 5000, {0.9, 0.95, 1}}, {33, 7, 1, {0.5, 0.25, 0.75}},  {1, 1, 6500, {0, 0, 0}},
    {100, 3, 12000, {1, 1, 1}},     {5, 40, -300, {0.3, 0.6, 0.9}}, {17, 17, 0, {0.5, 1, 1}},
};

Bytes PixelsOf(const Job& job) {
    const Bytes bitmap = mirrowen_test::Bitmap(job.width, job.height);
    // Skips the 14-byte file header and the 40-byte info header, 54 bytes in all, leaving the
    // pixel rows with their padding.
    return Bytes(bitmap.begin() + 54, bitmap.end());
}

Bytes ConvertInMemory(const Job& job) {
    // The conversion works in place and may replace the factors, so each call gets its own copy of
    // both; the jobs themselves are shared by all threads and stay constant.
    Bytes pixels = PixelsOf(job);
    BmpBuffer image = {job.width, job.height, 24, pixels.data()};
    RgbTriple factors = job.factors;
    // An empty result stands for failure. It can't be confused with a success, because every job
    // has at least one pixel.
    return BmpBufferConvert(&image, &factors, job.cct) == 0 ? pixels : Bytes();
}

Bytes ConvertFile(const Job& job, const std::string& source, const std::string& destination) {
    RgbTriple factors = job.factors;
    if (BmpPathConvert(source.c_str(), destination.c_str(), &factors, job.cct) != 0) {
        return Bytes();
    }
    // A destination that can't be read back counts as a failed conversion too, so the caller has a
    // single check to make.
    return mirrowen_test::ReadBytes(destination).value_or(Bytes());
}

struct Settings {
    std::int32_t result;
    std::int32_t cct;
    RgbTriple factors;
    // The factors are compared exactly, without a tolerance: the same settings must give the same
    // doubles on every read.
    bool operator==(const Settings& o) const {
        return result == o.result && cct == o.cct && factors.red == o.factors.red &&
               factors.green == o.factors.green && factors.blue == o.factors.blue;
    }
};

Settings ReadSettings() {
    // Starts from known values, so an output the call leaves unwritten compares as zero and not as
    // an indeterminate value.
    Settings s = {0, 0, {0, 0, 0}};
    s.result = GetTemperFollowValue(&s.factors, &s.cct);
    return s;
}

TEST(ConcurrencyTest, ParallelCallsGiveTheSerialResults) {
    mirrowen_test::XdgEnvironment xdg;
    using mirrowen::Hive;
    using mirrowen_test::DwordLine;
    using mirrowen_test::TextLine;
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    // The user file holds only the mode and the machine-wide file the sensor setting and factors,
    // so the answer expected below needs both files to be read.
    mirrowen_test::WriteWholeFile(xdg.UserFile(),
                                  header + mirrowen_test::Section(Hive::kCurrentUser) + "\n" +
                                      DwordLine(mirrowen::kModeValue, 1) + "\n");
    mirrowen_test::WriteWholeFile(
        xdg.SystemFile(1), header + mirrowen_test::Section(Hive::kLocalMachine) + "\n" +
                               DwordLine(mirrowen::kSensorCctValue, 6500) + "\n" +
                               TextLine(mirrowen::kRedFactorValue, "0.9") + "\n" +
                               TextLine(mirrowen::kGreenFactorValue, "0.95") + "\n" +
                               TextLine(mirrowen::kBlueFactorValue, "1") + "\n");
    mirrowen_test::ScratchDirectory dir;

    // The serial results first.
    const int jobs = static_cast<int>(sizeof kJobs / sizeof kJobs[0]);
    std::vector<Bytes> inMemory;
    std::vector<Bytes> fromFile;
    for (int j = 0; j < jobs; ++j) {
        const std::string source = dir.File("source" + std::to_string(j) + ".bmp");
        mirrowen_test::WriteBytes(source, mirrowen_test::Bitmap(kJobs[j].width, kJobs[j].height));
        inMemory.push_back(ConvertInMemory(kJobs[j]));
        fromFile.push_back(ConvertFile(kJobs[j], source, dir.File("serial" + std::to_string(j))));
        // Without these two checks a call that fails both here and in the threads would compare
        // empty with empty and pass.
        ASSERT_FALSE(inMemory.back().empty());
        ASSERT_FALSE(fromFile.back().empty());
    }
    const Settings settings = ReadSettings();
    ASSERT_EQ(settings, (Settings{0, 6500, {0.9, 0.95, 1}}));

    // The threads only count mismatches here; the one expectation on the count runs in the main
    // thread after the joins.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference and outlives the threads, which are joined before the test
        // ends.
        threads.emplace_back([&, t] {
            const int j = t % jobs;
            const std::string source = dir.File("source" + std::to_string(j) + ".bmp");
            const std::string destination = dir.File("out" + std::to_string(t) + ".bmp");
            for (int round = 0; round < kRounds; ++round) {
                // Each comparison adds 0 or 1, and the serial results are only read, so they need
                // no lock.
                mismatches += ConvertInMemory(kJobs[j]) != inMemory[j];
                mismatches += ConvertFile(kJobs[j], source, destination) != fromFile[j];
                mismatches += !(ReadSettings() == settings);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
