// SPDX-License-Identifier: MIT
// Sums and products together with their exact rounding errors, from the
// classic error-free transformations: Knuth's two-sum, Dekker's fast two-sum
// and Dekker's product with Veltkamp's splitting. Plain +, - and * in
// round-to-nearest, no fused multiply-add (the build uses -ffp-contract=off),
// so every result is exact on every IEEE-754 machine.
#ifndef MIRROWEN_COLOR_PORTABLE_MATH_EXACT_H
#define MIRROWEN_COLOR_PORTABLE_MATH_EXACT_H

namespace mirrowen {
namespace portable_math {

// A number held as the unevaluated sum hi + lo.
struct TwoDoubles {
    double hi;
    double lo;
};

// a + b exactly: the rounded sum and its error, for any finite a and b.
inline TwoDoubles TwoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    const double aPart = s - bPart;
    return {s, (a - aPart) + (b - bPart)};
}

// a + b exactly, for |a| >= |b| (or a = 0).
inline TwoDoubles FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with each half at most 26 significant bits (|a| below 2^995).
inline TwoDoubles Split(double a) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double t = kSplitter * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b exactly, while the product and its error stay normal.
inline TwoDoubles TwoProduct(double a, double b) {
    const double p = a * b;
    const TwoDoubles x = Split(a);
    const TwoDoubles y = Split(b);
    const double error = (((x.hi * y.hi - p) + x.hi * y.lo) + x.lo * y.hi) + x.lo * y.lo;
    return {p, error};
}

}  // namespace portable_math
}  // namespace mirrowen

#endif
