// SPDX-License-Identifier: MIT
// exp, log and pow built from IEEE-754 double arithmetic alone (no platform
// maths library), so that the colour model gives the same bits with every
// compiler and C runtime. Accuracy, over each function's whole domain: exp
// and log within 1 ulp, pow within 2 ulp of the exact result.
#ifndef MIRROWEN_COLOR_PORTABLE_MATH_H
#define MIRROWEN_COLOR_PORTABLE_MATH_H

namespace mirrowen {

double PortableExp(double x);
double PortableLog(double x);

// x^y for the model's uses: any x, and y not an integer unless x >= 0
// (a negative x gives NaN, as for a non-integer power).
double PortablePow(double x, double y);

}  // namespace mirrowen

#endif
