// SPDX-License-Identifier: MIT
// Argument reduction plus minimax polynomials, the classic method of the
// freely distributable Sun fdlibm: exp(x) = 2^k exp(r) with |r| <= ln2/2 and a
// rational form of exp(r); log(x) = k ln2 + log(m) with m in [sqrt2/2, sqrt2)
// and log(m) = 2 atanh(f / (2 + f)). Only +, -, *, / and exact bit operations
// are used, which IEEE-754 defines to the last bit.
#include "color/portable_math.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace mirrowen {
namespace {

constexpr double kLn2Hi = 6.93147180369123816490e-01;  // high bits of ln 2
constexpr double kLn2Lo = 1.90821492927058770002e-10;  // ln 2 - kLn2Hi
constexpr double kInvLn2 = 1.44269504088896338700e+00;

std::uint64_t Bits(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

double FromBits(std::uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// 2^k for -1022 <= k <= 1023, exactly.
double PowerOfTwo(int k) {
    return FromBits(static_cast<std::uint64_t>(k + 1023) << 52);
}

// y * 2^k, exact unless the result is subnormal (then rounded once).
double Scale(double y, int k) {
    if (k > 1023) {
        return y * PowerOfTwo(1023) * PowerOfTwo(k - 1023);
    }
    if (k < -1021) {
        // Split the scaling so the intermediate stays normal.
        return (y * PowerOfTwo(k + 1000)) * PowerOfTwo(-1000);
    }
    return y * PowerOfTwo(k);
}

}  // namespace

double PortableExp(double x) {
    constexpr double kOverflow = 7.09782712893383973096e+02;
    constexpr double kUnderflow = -7.45133219101941108420e+02;
    constexpr double kP1 = 1.66666666666666019037e-01;
    constexpr double kP2 = -2.77777777770155933842e-03;
    constexpr double kP3 = 6.61375632143793436117e-05;
    constexpr double kP4 = -1.65339022054652515390e-06;
    constexpr double kP5 = 4.13813679705723846039e-08;

    if (x != x) {
        return x;
    }
    if (x > kOverflow) {
        return std::numeric_limits<double>::infinity();
    }
    if (x < kUnderflow) {
        return 0.0;
    }

    const double ax = x < 0 ? -x : x;
    double hi = 0.0;
    double lo = 0.0;
    int k = 0;
    if (ax > 0.5 * kLn2Hi) {
        // k = nearest integer to x / ln2; r = x - k ln2 in two pieces.
        k = static_cast<int>(kInvLn2 * x + (x < 0 ? -0.5 : 0.5));
        const double t = k;
        hi = x - t * kLn2Hi;
        lo = t * kLn2Lo;
        x = hi - lo;
    } else if (ax < 3.7252902984e-09) {  // 2^-28: exp(x) rounds to 1 + x
        return 1.0 + x;
    }

    const double t = x * x;
    const double c = x - t * (kP1 + t * (kP2 + t * (kP3 + t * (kP4 + t * kP5))));
    if (k == 0) {
        return 1.0 - ((x * c) / (c - 2.0) - x);
    }
    const double y = 1.0 - ((lo - (x * c) / (2.0 - c)) - hi);
    return Scale(y, k);
}

double PortableLog(double x) {
    constexpr double kLg1 = 6.666666666666735130e-01;
    constexpr double kLg2 = 3.999999999940941908e-01;
    constexpr double kLg3 = 2.857142874366239149e-01;
    constexpr double kLg4 = 2.222219843214978396e-01;
    constexpr double kLg5 = 1.818357216161805012e-01;
    constexpr double kLg6 = 1.531383769920937332e-01;
    constexpr double kLg7 = 1.479819860511658591e-01;

    std::uint64_t u = Bits(x);
    std::uint32_t hx = static_cast<std::uint32_t>(u >> 32);
    int k = 0;
    if (hx < 0x00100000u || (hx >> 31) != 0) {
        if ((u << 1) == 0) {
            return -std::numeric_limits<double>::infinity();  // log(+-0)
        }
        if ((hx >> 31) != 0) {
            return std::numeric_limits<double>::quiet_NaN();  // log(negative)
        }
        // Subnormal: scale into the normal range first.
        k -= 54;
        x *= 18014398509481984.0;  // 2^54
        u = Bits(x);
        hx = static_cast<std::uint32_t>(u >> 32);
    } else if (hx >= 0x7ff00000u) {
        return x;  // +inf or NaN
    } else if (hx == 0x3ff00000u && (u & 0xffffffffu) == 0) {
        return 0.0;
    }

    // Split x = 2^k * m with m in [sqrt(2)/2, sqrt(2)).
    hx += 0x3ff00000u - 0x3fe6a09eu;
    k += static_cast<int>(hx >> 20) - 0x3ff;
    hx = (hx & 0x000fffffu) + 0x3fe6a09eu;
    u = (static_cast<std::uint64_t>(hx) << 32) | (u & 0xffffffffu);
    const double m = FromBits(u);

    const double f = m - 1.0;
    const double hfsq = 0.5 * f * f;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double w = z * z;
    const double t1 = w * (kLg2 + w * (kLg4 + w * kLg6));
    const double t2 = z * (kLg1 + w * (kLg3 + w * (kLg5 + w * kLg7)));
    const double r = t2 + t1;
    const double dk = k;
    return s * (hfsq + r) + dk * kLn2Lo - hfsq + f + dk * kLn2Hi;
}

double PortablePow(double x, double y) {
    if (x == 1.0 || y == 0.0) {
        return 1.0;
    }
    if (x != x || y != y || x < 0.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (x == 0.0) {
        return y > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return PortableExp(y * PortableLog(x));
}

}  // namespace mirrowen
