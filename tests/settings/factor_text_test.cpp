// SPDX-License-Identifier: MIT
// The factor text grammar: what a wide string stream in the classic locale
// takes as a double, and the value it stores.
#include "settings/factor_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace mirrowen {
namespace {

struct TextCase {
    const char* text;
    double expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FactorTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FactorTextTest, ParsesAsTheStreamDoes) {
    const std::string ascii = GetParam().text;
    const std::u16string text(ascii.begin(), ascii.end());
    double value = 12345.0;
    ASSERT_TRUE(ParseFactorText(text.data(), text.size(), &value));
    const double expected = GetParam().expected;
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " vs " << expected;
}

constexpr double kMax = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    Grammar, FactorTextTest,
    ::testing::Values(
        TextCase{"0.9", 0.9}, TextCase{" \t\r\n\v\f0.75 ", 0.75}, TextCase{"2 word", 2.0},
        TextCase{"0,9", 0.0}, TextCase{"", 0.0}, TextCase{"abc", 0.0}, TextCase{"+.5", 0.5},
        TextCase{"-.5", -0.5}, TextCase{"5.", 5.0}, TextCase{"1.2.3", 1.2},
        TextCase{"1.e2", 100.0}, TextCase{"1E+2x", 100.0}, TextCase{"0.1e-2", 0.001},
        // Gathered characters that are no whole number store 0.
        TextCase{"1e", 0.0}, TextCase{"1e+", 0.0}, TextCase{".", 0.0}, TextCase{"-", 0.0},
        TextCase{".e5", 0.0}, TextCase{"+-5", 0.0}, TextCase{"- 5", 0.0},
        // No hexadecimal, infinity or NaN spellings.
        TextCase{"0x10", 0.0}, TextCase{"inf", 0.0}, TextCase{"nan", 0.0},
        // Out of range: the largest finite value, or zero of the number's sign.
        TextCase{"1e400", kMax}, TextCase{"-1e400", -kMax}, TextCase{"1e-400", 0.0},
        TextCase{"-1e-400", -0.0}, TextCase{"4.9e-324", 4.9e-324},
        TextCase{"0.000000000000000000000000000000000000000000000000001e-300", 0.0},
        TextCase{"1000000000000000000000e300", kMax},
        // Correct rounding of long inputs.
        TextCase{"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        TextCase{"123456789012345678901234567890", 123456789012345678901234567890.0}),
    [](const auto& testCase) { return std::to_string(testCase.index); });

TEST(FactorTextTest, IgnoresWhatFollowsAndStopsAtTheGivenLength) {
    const std::u16string text = u"0.25\u2212junk";
    double value = 0;
    ASSERT_TRUE(ParseFactorText(text.data(), 3, &value));  // "0.2"
    EXPECT_EQ(value, 0.2);
    ASSERT_TRUE(ParseFactorText(text.data(), text.size(), &value));
    EXPECT_EQ(value, 0.25);
}

}  // namespace
}  // namespace mirrowen
