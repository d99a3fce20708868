// SPDX-License-Identifier: MIT
// exp, log and pow from IEEE-754 double arithmetic alone, each step exactly
// rounded as the standard defines it: +, -, *, exact bit operations, no
// fused multiply-add.
//
// exp follows Tang's table-driven method (ACM TOMS 15(2), 1989) with a
// Cody-Waite reduction. log reduces against a table of short inverses so
// that the reduced argument is exact and the table value and the exponent add
// without error. pow is exp(y log x) with log x and y log x carried as two
// doubles. portable_math_coefficients.h holds the numbers; its generator,
// tools/portable_math/generate_coefficients.py, says how each one is found.
#include "color/portable_math.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "color/portable_math_coefficients.h"
#include "color/portable_math_exact.h"

namespace mirrowen {
namespace portable_math {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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

// 2^e for -1022 <= e <= 1023, exactly.
double PowerOfTwo(int e) {
    return FromBits(static_cast<std::uint64_t>(e + 1023) << 52);
}

// y 2^e for y in [0.5, 2] and -1076 <= e <= 1024: one multiplication by a
// normal power of two at the end, so a subnormal result is rounded once.
double Scale(double y, int e) {
    if (e > 1023) {
        return (y * 2.0) * PowerOfTwo(e - 1);
    }
    if (e < -1022) {
        return (y * PowerOfTwo(e + 1000)) * PowerOfTwo(-1000);
    }
    return y * PowerOfTwo(e);
}

// c[0] + r (c[1] + r (c[2] + ...)).
template <std::size_t N>
double Horner(const double (&c)[N], double r) {
    double sum = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) {
        sum = c[i] + r * sum;
    }
    return sum;
}

// exp(x + tail) for kExpUnderflow <= x <= kExpOverflow and |tail| < 2^-43.
// k, the integer nearest x 64/ln2, is split as 64 m + j with 0 <= j < 64;
// r = x - k ln2/64 + tail with x - k hi exact, |r| <= ln2/128 (and a little),
// and exp(x + tail) = 2^m 2^(j/64) (1 + p(r)) with p(r) = r + r^2 q(r).
double ExpWithTail(double x, double tail) {
    constexpr double kRoundToInteger = 6755399441055744.0;  // 1.5 2^52
    constexpr int kSize = 1 << kExpTableBits;
    const double kd = (x * kExpInverseStep + kRoundToInteger) - kRoundToInteger;
    const int k = static_cast<int>(kd);
    const double r = ((x - kd * kExpStepHi) - kd * kExpStepLo) + tail;
    const double p = r + (r * r) * Horner(kExpPolynomial, r);
    const int j = static_cast<int>(static_cast<unsigned>(k) & (kSize - 1u));
    const double* power = kExp2Table[j];
    return Scale(power[0] + (power[1] + power[0] * p), (k - j) / kSize);
}

// log x as hi + lo with a relative error below 2^-68, for positive finite x.
// x = 2^k m with m in [1, 2); the table's entry j, the nearest to 128 (m - 1),
// holds i ~ 1/(1 + j/128) and -log i, and log x = k ln2 - log i + log1p(r)
// with r = m i - 1, |r| < 1/256.
TwoDoubles LogParts(double x) {
    constexpr std::uint64_t kOneBits = std::uint64_t{1023} << 52;
    constexpr std::uint64_t kMantissaBits = (std::uint64_t{1} << 52) - 1;
    constexpr std::uint64_t kMantissaLowBits = (std::uint64_t{1} << kLogInverseBits) - 1;
    constexpr int kIndexShift = 52 - kLogTableBits;
    int k = 0;
    std::uint64_t u = Bits(x);
    if (u < (std::uint64_t{1} << 52)) {
        u = Bits(x * 18014398509481984.0);  // a subnormal x times 2^54 is normal
        k = -54;
    }
    k += static_cast<int>(u >> 52) - 1023;
    const std::uint64_t mantissa = u & kMantissaBits;
    const std::size_t j =
        static_cast<std::size_t>((mantissa + (std::uint64_t{1} << (kIndexShift - 1))) >> kIndexShift);
    const double* entry = kLogTable[j];

    // r = (mHi i - 1) + mLo i exactly: mHi keeps 53 - kLogInverseBits bits of
    // m, so mHi i is exact and within a factor of 2 of 1; mLo i is exact too.
    const double m = FromBits(kOneBits | mantissa);
    const double mHi = FromBits(kOneBits | (mantissa & ~kMantissaLowBits));
    const double mLo = m - mHi;
    const TwoDoubles r = TwoSum(mHi * entry[0] - 1.0, mLo * entry[0]);

    // log1p(r) = r - r^2/2 + r^3 q(r): r - r^2/2 in two doubles, the rest,
    // below 2^-25, in one.
    const TwoDoubles square = TwoProduct(r.hi, r.hi);
    const TwoDoubles lead = TwoSum(r.hi, -0.5 * square.hi);
    const double cubic = (r.hi * square.hi) * Horner(kLogPolynomial, r.hi);
    const double rest = (((cubic - r.hi * r.lo) - 0.5 * square.lo) + r.lo) + lead.lo;

    // k ln2 - log i: the high parts, multiples of 2^-42 below 2^10, add exactly.
    const double dk = k;
    const double tableHi = dk * kLn2Hi + entry[1];
    const double tableLo = dk * kLn2Lo + entry[2];
    const TwoDoubles sum = TwoSum(tableHi, lead.hi);
    return FastTwoSum(sum.hi, sum.lo + (rest + tableLo));
}

}  // namespace
}  // namespace portable_math

double PortableExp(double x) {
    using namespace portable_math;
    if (!(x <= kExpOverflow)) {
        return x != x ? x : kInfinity;
    }
    if (x < kExpUnderflow) {
        return 0.0;
    }
    return ExpWithTail(x, 0.0);
}

double PortableLog(double x) {
    using namespace portable_math;
    if (x != x) {
        return x;
    }
    if (x < 0.0) {
        return kNaN;
    }
    if (x == 0.0) {
        return -kInfinity;
    }
    if (x == kInfinity) {
        return x;
    }
    return LogParts(x).hi;
}

double PortablePow(double x, double y) {
    using namespace portable_math;
    if (x == 1.0 || y == 0.0) {
        return 1.0;
    }
    if (x != x || y != y || x < 0.0) {
        return kNaN;
    }
    if (x == 0.0) {
        return y > 0.0 ? 0.0 : kInfinity;
    }
    if (x == kInfinity) {
        return y > 0.0 ? kInfinity : 0.0;
    }
    const TwoDoubles logX = LogParts(x);
    // Past the thresholds by more than the low parts can move it (this takes
    // in an infinite y), the result over- or underflows. Within them |y| is
    // below 2^63, well inside what the exact product can split.
    const double estimate = y * logX.hi;
    if (estimate > kExpOverflow + 1.0) {
        return kInfinity;
    }
    if (estimate < kExpUnderflow - 1.0) {
        return 0.0;
    }
    const TwoDoubles product = TwoProduct(y, logX.hi);
    const TwoDoubles z = FastTwoSum(product.hi, product.lo + y * logX.lo);
    if (z.hi > kExpOverflow) {
        return kInfinity;
    }
    if (z.hi < kExpUnderflow) {
        return 0.0;
    }
    return ExpWithTail(z.hi, z.lo);
}

}  // namespace mirrowen
