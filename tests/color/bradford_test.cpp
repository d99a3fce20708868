// SPDX-License-Identifier: MIT
#include "color/bradford.h"

#include <gtest/gtest.h>

#include <cmath>

#include "color/blackbody_gains.h"
#include "color/color_constants.h"

namespace mirrowen {
namespace {

// Checks the matrix that adapts colours from one white point to another, first with equal whites
// and then from D65 to a 6500 K blackbody.
TEST(BradfordTest, SameWhiteGivesRoundedIdentityNotExactIdentity) {
    Matrix3x3 result;
    BradfordAdaptationMatrix(kD65White, kD65White, result);
    bool exactIdentity = true;
    for (int i = 0; i < 9; ++i) {
        // Indices 0, 4 and 8 are the diagonal.
        const double identity = (i % 4 == 0) ? 1.0 : 0.0;
        EXPECT_LT(std::fabs(result[i] - identity), 1e-7) << i;
        exactIdentity = exactIdentity && result[i] == identity;
    }
    EXPECT_FALSE(exactIdentity);
    // Equal whites scale by 1, leaving just the product of the two rounded constants.
    EXPECT_EQ(result, Multiply(kBradfordInverse, kBradford));
}

TEST(BradfordTest, D65ToBlackbody6500) {
    const Vector3 white = BlackbodyWhite(6500);
    Matrix3x3 result;
    BradfordAdaptationMatrix(kD65White, white, result);
    const Matrix3x3 expected = {1.01,    0.00582,  0.00332, 0.00934, 0.991,
                                0.000527, 0.00145, -0.00293, 1.03};
    for (int i = 0; i < 9; ++i) {
        // One percent of each element, as the expected values carry about three digits.
        EXPECT_NEAR(result[i], expected[i], std::fabs(expected[i]) * 0.01) << i;
    }
    const Vector3 adapted = Multiply(result, kD65White);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(adapted[i], white[i], 1e-7) << i;
    }
}

}  // namespace
}  // namespace mirrowen
