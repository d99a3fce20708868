// SPDX-License-Identifier: MIT
// What the file converter asks of the memory allocator. This program
// replaces the global nothrow operator new, which only the library calls
// here, to record every request and refuse those above a limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <string>

#include "mirrowen.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

namespace {

std::atomic<std::size_t> largestRequest{0};
constexpr std::size_t kRefusedAbove = std::size_t{64} << 20;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    std::size_t seen = largestRequest.load();
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
    }
    if (size > kRefusedAbove) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using mirrowen_test::ScratchDirectory;

TEST(AllocationLimitTest, ShortFileClaimingAHugeImageAsksForNoMemory) {
    ScratchDirectory dir;
    // 100000 x 100000 pixels claimed (30 GB of rows), 10 bytes of them present.
    const std::string source = dir.File("claims.bmp");
    mirrowen_test::WriteBytes(source,
                              mirrowen_test::Appended(mirrowen_test::BitmapHeader(100000, 100000), 10));
    RgbTriple factors = {1, 1, 1};
    largestRequest = 0;
    EXPECT_EQ(BmpPathConvert(source.c_str(), dir.File("out.bmp").c_str(), &factors, 0), -1);
    EXPECT_LT(largestRequest.load(), std::size_t{1} << 20);
}

// The converter's storage comes through the replaced operator, so the test
// above sees what it asks for.
TEST(AllocationLimitTest, TheConvertersStorageIsSeen) {
    ScratchDirectory dir;
    const std::string source = dir.File("whole.bmp");
    const mirrowen_test::Bytes bitmap = mirrowen_test::Bitmap(300, 200);
    mirrowen_test::WriteBytes(source, bitmap);
    RgbTriple factors = {1, 1, 1};
    largestRequest = 0;
    EXPECT_EQ(BmpPathConvert(source.c_str(), dir.File("out.bmp").c_str(), &factors, 0), 0);
    EXPECT_GE(largestRequest.load(), bitmap.size() - 54);
}

}  // namespace
