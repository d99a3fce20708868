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

constexpr double kInf = std::numeric_limits<double>::infinity();

// Distance in units in the last place between two finite doubles of one sign.
std::int64_t UlpDistance(double a, double b) {
    std::int64_t ia;
    std::int64_t ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    return ia > ib ? ia - ib : ib - ia;
}

// A positive finite double with random bits: every binade, subnormals too.
double RandomPositive(std::mt19937_64& rng) {
    std::uint64_t bits = 0;
    double x = 0.0;
    while (!(x > 0.0 && x < kInf)) {
        bits = rng() & 0x7FFFFFFFFFFFFFFFu;
        std::memcpy(&x, &bits, sizeof x);
    }
    return x;
}

// 1 plus or minus a random fraction of 2^-1 .. 2^-52.
double NextToOne(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> fraction(-1.0, 1.0);
    return 1.0 + fraction(rng) * std::ldexp(1.0, -static_cast<int>(1 + rng() % 52));
}

// The host's maths library serves as the reference: the portable functions
// must stay within their stated error of it.
TEST(PortableMathTest, ExpWithinOneUlp) {
    std::mt19937_64 rng(1);
    // The whole domain: from where exp rounds to 0 to where it overflows.
    std::uniform_real_distribution<double> any(-745.13, 709.78);
    std::uniform_real_distribution<double> model(-1.0, 60.0);  // the model's range
    for (int i = 0; i < 200000; ++i) {
        const double x = (i % 2) ? any(rng) : model(rng);
        ASSERT_LE(UlpDistance(PortableExp(x), std::exp(x)), 1) << x;
    }
}

// Either side of the largest finite result and of the smallest non-zero
// one: infinite, zero and finite exactly where the reference is.
TEST(PortableMathTest, ExpAtItsOverflowAndUnderflowEdges) {
    const double edges[] = {std::log(std::numeric_limits<double>::max()),
                            std::log(std::numeric_limits<double>::denorm_min()) - 0.5 * std::log(2.0)};
    for (double edge : edges) {
        double x = edge;
        for (int i = 0; i < 16; ++i) {
            x = std::nextafter(x, -kInf);
        }
        for (int i = 0; i < 32; ++i, x = std::nextafter(x, kInf)) {
            const double expected = std::exp(x);
            const double actual = PortableExp(x);
            ASSERT_EQ(std::isinf(actual), std::isinf(expected)) << x;
            ASSERT_EQ(actual == 0.0, expected == 0.0) << x;
            if (!std::isinf(expected)) {
                ASSERT_LE(UlpDistance(actual, expected), 1) << x;
            }
        }
    }
}

TEST(PortableMathTest, LogWithinOneUlp) {
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> exponent(-1070.0, 1020.0);
    std::uniform_real_distribution<double> nearOne(0.2, 2.0);
    for (int i = 0; i < 400000; ++i) {
        double x = 0.0;
        switch (i % 4) {
        case 0: x = std::exp2(exponent(rng)); break;
        case 1: x = nearOne(rng); break;
        case 2: x = RandomPositive(rng); break;
        default: x = NextToOne(rng); break;  // tiny results, relative accuracy
        }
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

// Any positive x with a y that puts x^y anywhere between the underflow and
// the overflow, large exponents included, where an error in log x would be
// magnified most.
TEST(PortableMathTest, PowWithinTwoUlpOverItsDomain) {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> logResult(-745.0, 709.7);
    for (int i = 0; i < 200000; ++i) {
        const double x = (i % 2) ? RandomPositive(rng) : NextToOne(rng);
        if (x == 1.0) {
            continue;
        }
        const double y = logResult(rng) / std::log(x);
        ASSERT_LE(UlpDistance(PortablePow(x, y), std::pow(x, y)), 2) << x << " ^ " << y;
    }
}

// Results that are doubles themselves come out exactly.
TEST(PortableMathTest, PowExactResults) {
    struct Case {
        double x;
        double y;
        double expected;
    };
    const Case cases[] = {
        {2.0, -1074.0, std::numeric_limits<double>::denorm_min()},
        {2.0, -1022.0, std::numeric_limits<double>::min()},
        {2.0, 1023.0, std::ldexp(1.0, 1023)},
        {0.5, 3.0, 0.125},
        {4.0, 0.5, 2.0},
        {0.25, -0.5, 2.0},
        {10.0, 3.0, 1000.0},
        {1e10, 0.5, 1e5},
        {0.3, 1.0, 0.3},
        {1.5, 2.0, 2.25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortablePow(c.x, c.y), c.expected) << c.x << " ^ " << c.y;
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

    EXPECT_EQ(PortableExp(-0.0), 1.0);
    EXPECT_EQ(PortableExp(1e-300), 1.0);
    EXPECT_EQ(PortableLog(-0.0), -inf);
    EXPECT_TRUE(std::isnan(PortableLog(-inf)));
    EXPECT_TRUE(std::isnan(PortableLog(std::nan(""))));
    const double smallest = std::numeric_limits<double>::denorm_min();
    EXPECT_LE(UlpDistance(PortableLog(smallest), std::log(smallest)), 1);
    EXPECT_EQ(PortablePow(0.0, -1.0), inf);
    EXPECT_EQ(PortablePow(inf, 0.5), inf);
    EXPECT_EQ(PortablePow(inf, -0.5), 0.0);
    EXPECT_EQ(PortablePow(2.0, inf), inf);
    EXPECT_EQ(PortablePow(2.0, -inf), 0.0);
    EXPECT_EQ(PortablePow(0.5, inf), 0.0);
    EXPECT_EQ(PortablePow(0.5, -inf), inf);
    EXPECT_EQ(PortablePow(2.0, 1024.0), inf);
    EXPECT_EQ(PortablePow(2.0, -1076.0), 0.0);
    EXPECT_EQ(PortablePow(1e300, 1e300), inf);
    EXPECT_EQ(PortablePow(1e-300, 1e300), 0.0);
    EXPECT_EQ(PortablePow(std::nextafter(1.0, 2.0), 1e300), inf);
    EXPECT_TRUE(std::isnan(PortablePow(2.0, std::nan(""))));
}

}  // namespace
}  // namespace mirrowen
