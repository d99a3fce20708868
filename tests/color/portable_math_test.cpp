// SPDX-License-Identifier: MIT
#include "color/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace mirrowen {
namespace {

// Distance in units in the last place between two finite doubles of one sign.
std::int64_t UlpDistance(double a, double b) {
    std::int64_t ia;
    std::int64_t ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    return ia > ib ? ia - ib : ib - ia;
}

// The host's maths library serves as the reference: the portable functions
// must stay within their stated error of it.
TEST(PortableMathTest, ExpWithinOneUlp) {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> any(-740.0, 709.0);
    std::uniform_real_distribution<double> model(-1.0, 60.0);  // the model's range
    for (int i = 0; i < 200000; ++i) {
        const double x = (i % 2) ? any(rng) : model(rng);
        ASSERT_LE(UlpDistance(PortableExp(x), std::exp(x)), 1) << x;
    }
}

TEST(PortableMathTest, LogWithinOneUlp) {
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> exponent(-1070.0, 1020.0);
    std::uniform_real_distribution<double> nearOne(0.2, 2.0);
    for (int i = 0; i < 200000; ++i) {
        const double x = (i % 2) ? std::exp2(exponent(rng)) : nearOne(rng);
        ASSERT_LE(UlpDistance(PortableLog(x), std::log(x)), 1) << x;
    }
}

TEST(PortableMathTest, PowWithinTwoUlpForGammaEncoding) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> linear(0.05, 2.0);
    const double y = 0.45454545454545453;
    for (int i = 0; i < 200000; ++i) {
        const double x = linear(rng);
        ASSERT_LE(UlpDistance(PortablePow(x, y), std::pow(x, y)), 2) << x;
    }
}

TEST(PortableMathTest, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PortableExp(0.0), 1.0);
    EXPECT_EQ(PortableExp(inf), inf);
    EXPECT_EQ(PortableExp(-inf), 0.0);
    EXPECT_EQ(PortableExp(710.0), inf);
    EXPECT_TRUE(std::isnan(PortableExp(std::nan(""))));
    EXPECT_EQ(PortableExp(-745.0), std::exp(-745.0));  // subnormal result
    EXPECT_EQ(PortableLog(1.0), 0.0);
    EXPECT_EQ(PortableLog(0.0), -inf);
    EXPECT_EQ(PortableLog(inf), inf);
    EXPECT_TRUE(std::isnan(PortableLog(-1.0)));
    EXPECT_EQ(PortablePow(1.0, 2.2), 1.0);
    EXPECT_EQ(PortablePow(0.0, 0.5), 0.0);
    EXPECT_TRUE(std::isnan(PortablePow(-0.5, 0.45454545454545453)));
    EXPECT_TRUE(std::isnan(PortablePow(std::nan(""), 0.5)));
}

}  // namespace
}  // namespace mirrowen
