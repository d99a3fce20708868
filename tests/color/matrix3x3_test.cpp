// SPDX-License-Identifier: MIT
#include "color/matrix3x3.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "color/color_constants.h"

namespace mirrowen {
namespace {

// Checks 3x3 inversion and multiplication, including behaviour that a textbook routine would not
// share. Inversion writes results below 1e-7 in magnitude as +0, never exchanges rows, and reports
// a singular matrix only through non-finite elements. A table covers the ordinary and threshold
// cases, and separate tests cover zero pivots, singular input and shared storage. Multiplication
// is held to a fixed order of summation, since another order changes the rounding.
struct InverseCase {
    const char* name;
    Matrix3x3 input;
    Matrix3x3 expected;
    double tolerance;  // 0: bit-exact
};

// Parameterised tests print the case by name.
void PrintTo(const InverseCase& c, std::ostream* os) { *os << c.name; }

class InverseTest : public ::testing::TestWithParam<InverseCase> {};

TEST_P(InverseTest, MatchesExpected) {
    const InverseCase& c = GetParam();
    Matrix3x3 result;
    InvertMatrix3x3(result, c.input);
    for (int i = 0; i < 9; ++i) {
        if (c.tolerance == 0.0) {
            EXPECT_EQ(result[i], c.expected[i]) << "element " << i;
            // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check for flushed
            // elements.
            EXPECT_EQ(std::signbit(result[i]), std::signbit(c.expected[i])) << "element " << i;
        } else {
            EXPECT_NEAR(result[i], c.expected[i], c.tolerance) << "element " << i;
        }
    }
}

// The general matrix has determinant 9, hence the ninths. The last case expects 1 / 1e-9 rather
// than 1e9 because 1e-9 has no exact double, so the same division must be used.
INSTANTIATE_TEST_SUITE_P(
    Cases, InverseTest,
    ::testing::Values(
        InverseCase{"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0},
        InverseCase{"diagonal", {2, 0, 0, 0, 4, 0, 0, 0, 8}, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125}, 0},
        InverseCase{"general",
                    {4, 7, 2, 3, 6, 1, 2, 5, 3},
                    {13.0 / 9, -11.0 / 9, -5.0 / 9, -7.0 / 9, 8.0 / 9, 2.0 / 9, 1.0 / 3, -2.0 / 3,
                     1.0 / 3},
                    1e-14},
        // 1e-8 lies below the 1e-7 threshold and is written as +0, whatever its sign.
        InverseCase{"tiny_flushed", {1e8, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 0, 0, 0, 1}, 0},
        InverseCase{"tiny_negative_flushed_positive",
                    {-1e8, 0, 0, 0, 1, 0, 0, 0, 1},
                    {0, 0, 0, 0, 1, 0, 0, 0, 1},
                    0},
        InverseCase{"threshold_kept", {1e7, 0, 0, 0, 1, 0, 0, 0, 1}, {1e-7, 0, 0, 0, 1, 0, 0, 0, 1}, 0},
        InverseCase{"large_not_limited",
                    {1e-9, 0, 0, 0, 1, 0, 0, 0, 1},
                    {1 / 1e-9, 0, 0, 0, 1, 0, 0, 0, 1},
                    0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(InverseTest, ZeroPivotGivesNaNEverywhereWithoutRowExchange) {
    // Both matrices only swap two axes and are their own inverses, so a routine that exchanged
    // rows would return finite values here.
    const Matrix3x3 cases[] = {
        {0, 1, 0, 1, 0, 0, 0, 0, 1},  // first pivot 0
        {1, 0, 0, 0, 0, 1, 0, 1, 0},  // second pivot 0
    };
    for (const Matrix3x3& input : cases) {
        const Matrix3x3 before = input;
        Matrix3x3 result;
        InvertMatrix3x3(result, input);
        for (double v : result) {
            EXPECT_TRUE(std::isnan(v));
        }
        EXPECT_EQ(input, before);
    }
}

TEST(InverseTest, SingularGivesNonFiniteAndNoError) {
    Matrix3x3 result;
    // The rows are evenly spaced (the third is twice the second minus the first), so the
    // determinant is 0.
    InvertMatrix3x3(result, Matrix3x3{1, 2, 3, 4, 5, 6, 7, 8, 9});
    bool anyNonFinite = false;
    for (double v : result) {
        anyNonFinite = anyNonFinite || !std::isfinite(v);
    }
    EXPECT_TRUE(anyNonFinite);
}

TEST(InverseTest, InPlaceEqualsSeparateStorage) {
    Matrix3x3 separate;
    InvertMatrix3x3(separate, kSrgbPrimaries);
    Matrix3x3 inPlace = kSrgbPrimaries;
    // Output and input are the same object here, so the routine must not read an input element
    // after overwriting it with a result.
    InvertMatrix3x3(inPlace, inPlace);
    EXPECT_EQ(inPlace, separate);
}

TEST(InverseTest, SrgbPrimariesInverseNeedsNoFlushing) {
    Matrix3x3 inverse;
    InvertMatrix3x3(inverse, kSrgbPrimaries);
    EXPECT_NEAR(inverse[0], 0.689, 1e-3);
    EXPECT_NEAR(inverse[1], -0.327, 1e-3);
    EXPECT_NEAR(inverse[2], -0.106, 1e-3);
    double smallest = 1e300;
    for (double v : inverse) {
        smallest = std::fmin(smallest, std::fabs(v));
    }
    // The smallest element is about 0.004, far above the 1e-7 threshold, so flushing leaves this
    // inverse alone.
    EXPECT_NEAR(smallest, 0.00402, 1e-5);
    // P^-1 x P is the identity to rounding.
    const Matrix3x3 product = Multiply(inverse, kSrgbPrimaries);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(product[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-14);
    }
}

TEST(MultiplyTest, SumsLeftToRight) {
    // (1e16 + 1) - 1e16 is 0 in doubles when summed left to right, 1 otherwise.
    const Matrix3x3 m = {1e16, 1, -1e16, 0, 0, 0, 0, 0, 0};
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 and the 1 is lost.
    EXPECT_EQ(Multiply(m, Vector3{1, 1, 1})[0], 0.0);
    // The first column is all ones, so element 0 of the product is the same three-term sum, now
    // through the matrix overload.
    const Matrix3x3 ones = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    EXPECT_EQ(Multiply(m, ones)[0], 0.0);
}

}  // namespace
}  // namespace mirrowen
