// SPDX-License-Identifier: MIT
// CIE 1931 2-degree colour-matching functions on the model's wavelength grid.
#ifndef MIRROWEN_COLOR_CIE1931_TABLE_H
#define MIRROWEN_COLOR_CIE1931_TABLE_H

namespace mirrowen {

// Whole nanometres from 360 to 830 in steps of 5: sample i is 360 + 5i nm.
constexpr int kCie1931Samples = 95;
constexpr int kCie1931FirstNm = 360;
constexpr int kCie1931StepNm = 5;

extern const double kCie1931XBar[kCie1931Samples];
extern const double kCie1931YBar[kCie1931Samples];
extern const double kCie1931ZBar[kCie1931Samples];

}  // namespace mirrowen

#endif
