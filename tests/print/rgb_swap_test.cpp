// SPDX-License-Identifier: MIT
// The red and blue swap against a byte-by-byte reference written here:
// every length from 0 to past four blocks of 16 pixels and a long one, from
// every start offset within a vector, with each method that runs on this
// processor and through the function the filter calls.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/processor.h"
#include "rgb_swap.h"

namespace mirrowen_filter {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Exactly `offset` bytes before the pixels and none after them, so that a
// sanitizer sees any access past the last pixel.
Bytes Memory(std::size_t offset, std::size_t pixels) {
    Bytes memory(offset + 3 * pixels);
    for (std::size_t i = 0; i < memory.size(); ++i) {
        memory[i] = static_cast<std::uint8_t>(i * 151 + 7);
    }
    return memory;
}

// Bytes 0 and 2 of each pixel exchanged, one pixel after the other.
Bytes Reference(Bytes memory, std::size_t offset, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        std::swap(memory[offset + 3 * i], memory[offset + 3 * i + 2]);
    }
    return memory;
}

struct SwapCase {
    const char* name;
    bool inUse;         // through SwapRedAndBlue, whichever method it uses
    SwapMethod method;  // otherwise this one, where it runs
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

// Byte by byte runs everywhere, SSSE3 where the processor's features give it.
bool RunsHere(SwapMethod method) {
    return method == SwapMethod::kBytewise ||
           method == SwapMethodFor(mirrowen::QueryProcessorFeatures());
}

class RgbSwap : public testing::TestWithParam<SwapCase> {
protected:
    void SetUp() override {
        if (!GetParam().inUse && !RunsHere(GetParam().method)) {
            GTEST_SKIP() << GetParam().name << " does not run here";
        }
    }

    void Swap(std::uint8_t* bytes, std::size_t pixels) const {
        if (GetParam().inUse) {
            SwapRedAndBlue(bytes, pixels);
        } else {
            SwapRedAndBlueWith(GetParam().method, bytes, pixels);
        }
    }
};

TEST_P(RgbSwap, GivesTheBytewiseReferenceAtEveryLengthAndOffset) {
    std::vector<std::size_t> lengths;
    for (std::size_t pixels = 0; pixels <= 70; ++pixels) {
        lengths.push_back(pixels);
    }
    lengths.push_back(100003);  // many blocks and a tail of 3 pixels
    for (const std::size_t pixels : lengths) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            SCOPED_TRACE(testing::Message() << pixels << " pixels at offset " << offset);
            Bytes memory = Memory(offset, pixels);
            Swap(memory.data() + offset, pixels);
            ASSERT_EQ(memory, Reference(Memory(offset, pixels), offset, pixels));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, RgbSwap,
    testing::Values(SwapCase{"InUse", true, SwapMethod::kBytewise},
                    SwapCase{"Bytewise", false, SwapMethod::kBytewise},
                    SwapCase{"Ssse3", false, SwapMethod::kSsse3}),
    [](const testing::TestParamInfo<SwapCase>& p) { return std::string(p.param.name); });

// SSSE3 is taken exactly where the build has it and the query finds it, and
// the method in use is the one for the features found.
TEST(SwapMethodChoice, Ssse3WhereTheProcessorHasIt) {
#if defined(__x86_64__) || defined(__i386__)
    const SwapMethod withSsse3 = SwapMethod::kSsse3;
#else
    const SwapMethod withSsse3 = SwapMethod::kBytewise;
#endif
    const struct {
        mirrowen::ProcessorFeatures processor;
        SwapMethod method;
    } cases[] = {
        {{false, false, false}, SwapMethod::kBytewise},
        {{true, false, false}, SwapMethod::kBytewise},
        {{false, true, false}, withSsse3},
        {{true, true, false}, withSsse3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SwapMethodFor(c.processor), c.method)
            << "avx2 " << c.processor.avx2 << ", ssse3 " << c.processor.ssse3;
    }
    EXPECT_EQ(SwapMethodInUse(), SwapMethodFor(mirrowen::QueryProcessorFeatures()));
}

}  // namespace
}  // namespace mirrowen_filter
