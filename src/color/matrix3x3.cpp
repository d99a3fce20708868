// SPDX-License-Identifier: MIT
#include "color/matrix3x3.h"

#include <cmath>

namespace mirrowen {

Matrix3x3 Multiply(const Matrix3x3& a, const Matrix3x3& b) {
    Matrix3x3 out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[3 * i + j] =
                (a[3 * i + 0] * b[0 + j] + a[3 * i + 1] * b[3 + j]) + a[3 * i + 2] * b[6 + j];
        }
    }
    return out;
}

Vector3 Multiply(const Matrix3x3& m, const Vector3& v) {
    Vector3 out{};
    for (int r = 0; r < 3; ++r) {
        out[r] = (m[3 * r + 0] * v[0] + m[3 * r + 1] * v[1]) + m[3 * r + 2] * v[2];
    }
    return out;
}

void InvertMatrix3x3(Matrix3x3& result, const Matrix3x3& input) {
    // Work matrix [input | identity], 3 rows of 6 columns.
    double w[3][6];
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            w[i][c] = input[3 * i + c];
            w[i][3 + c] = (i == c) ? 1.0 : 0.0;
        }
    }

    // Forward elimination with the pivot where it stands. The eliminated
    // column below the pivot is left as it is; nothing reads it again.
    for (int p = 0; p < 2; ++p) {
        for (int i = p + 1; i < 3; ++i) {
            const double f = w[i][p] / w[p][p];
            for (int c = p + 1; c < 6; ++c) {
                w[i][c] = w[i][c] - w[p][c] * f;
            }
        }
    }

    // Each row divided by its own diagonal element, taken before the row changes.
    for (int i = 0; i < 3; ++i) {
        const double d = w[i][i];
        for (int c = 0; c < 6; ++c) {
            w[i][c] = w[i][c] / d;
        }
    }

    // Back substitution from the last pivot column upwards.
    for (int r = 2; r >= 1; --r) {
        for (int i = r - 1; i >= 0; --i) {
            const double f = w[i][r];
            for (int c = r; c < 6; ++c) {
                w[i][c] = w[i][c] - f * w[r][c];
            }
        }
    }

    constexpr double kNearZero = 1e-7;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double v = w[i][3 + j];
            result[3 * i + j] = (std::fabs(v) < kNearZero) ? 0.0 : v;
        }
    }
}

}  // namespace mirrowen
