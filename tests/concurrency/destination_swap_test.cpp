// SPDX-License-Identifier: MIT
// BmpPathConvert while another program makes the destination a symbolic
// link to the source and removes it again, over and over: the source must
// never change, and every call either writes a new file (0) or finds the
// source behind the destination (13).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "mirrowen.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

namespace {

using mirrowen_test::Bytes;

// The loop runs until both minimums are met: 4000 quick calls with only 100 links made so far
// carry on, unless the time limit ends them.
constexpr long kMinCalls = 4000;
constexpr long kMinSwaps = 400;
constexpr auto kTimeLimit = std::chrono::seconds(60);

TEST(ConcurrencyTest, DestinationSwappedForALinkToTheSourceNeverChangesIt) {
    mirrowen_test::ScratchDirectory dir;
    const std::string source = dir.File("source.bmp");
    const std::string destination = dir.File("out.bmp");
    const Bytes original = mirrowen_test::Bitmap(16, 8);
    mirrowen_test::WriteBytes(source, original);

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!stop.load()) {
            // Fails while the destination exists, for example when a conversion has just put its
            // file there; only links really made are counted.
            if (symlink(source.c_str(), destination.c_str()) == 0) {
                swaps.fetch_add(1);
            }
            // Removes whichever is there, the link or a converted file, so the next symlink can
            // succeed. On a link it removes the link itself and not the source.
            unlink(destination.c_str());
        }
    });

    long calls = 0;
    long written = 0;
    long same = 0;
    long other = 0;
    std::int32_t otherResult = 0;
    const auto start = std::chrono::steady_clock::now();
    while ((calls < kMinCalls || swaps.load() < kMinSwaps) &&
           std::chrono::steady_clock::now() - start < kTimeLimit) {
        // Set afresh for each call, because the library may write to the factors.
        RgbTriple factors = {0.5, 0.75, 0.25};
        const std::int32_t result =
            BmpPathConvert(source.c_str(), destination.c_str(), &factors, 5000);
        ++calls;
        if (result == 0) {
            ++written;
        } else if (result == 13) {
            ++same;
        } else {
            ++other;
            otherResult = result;
        }
        // Reading the source back after every call would slow the race, so it is compared every
        // 500 calls; a change ends the loop early.
        if (calls % 500 == 0 && mirrowen_test::ReadBytes(source) != original) {
            break;
        }
    }
    // The flag must be set before the join, or the swapper would never leave its loop.
    stop = true;
    swapper.join();
    EXPECT_EQ(mirrowen_test::ReadBytes(source), original)
        << "the source changed within " << calls << " calls";
    EXPECT_EQ(other, 0) << "a result other than 0 and 13: " << otherResult;
    EXPECT_GT(written + same, 0);
    std::printf("%ld calls: %ld written, %ld the source; %ld links made\n", calls, written, same,
                swaps.load());
}

}  // namespace
