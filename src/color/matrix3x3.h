// SPDX-License-Identifier: MIT
// 3x3 matrices in row-major order (element [r][c] at index 3r + c), acting on
// column vectors. Products are summed term by term from left to right.
#ifndef MIRROWEN_COLOR_MATRIX3X3_H
#define MIRROWEN_COLOR_MATRIX3X3_H

#include <array>

namespace mirrowen {

using Matrix3x3 = std::array<double, 9>;
using Vector3 = std::array<double, 3>;

// a x b, element [i][j] = ((a[i][0] b[0][j] + a[i][1] b[1][j]) + a[i][2] b[2][j]).
Matrix3x3 Multiply(const Matrix3x3& a, const Matrix3x3& b);

// m x v, element r = ((m[r][0] v0 + m[r][1] v1) + m[r][2] v2).
Vector3 Multiply(const Matrix3x3& m, const Vector3& v);

// Gauss-Jordan elimination on [A | I] without row exchanges. Elements of the
// inverse whose magnitude is below 1e-7 are written as +0. A zero pivot is not
// detected: IEEE arithmetic then yields infinities or NaNs. `result` may be
// the same object as `input`.
void InvertMatrix3x3(Matrix3x3& result, const Matrix3x3& input);

}  // namespace mirrowen

#endif
