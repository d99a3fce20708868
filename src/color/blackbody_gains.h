// SPDX-License-Identifier: MIT
// Colour-temperature setting to red, green and blue white-balance gains.
#ifndef MIRROWEN_COLOR_BLACKBODY_GAINS_H
#define MIRROWEN_COLOR_BLACKBODY_GAINS_H

#include <cstdint>

#include "color/matrix3x3.h"
#include "mirrowen.h"

namespace mirrowen {

// Model temperature in kelvin for a colour-temperature setting:
// trunc(exp(10 - setting * 0.0009) + 6500), or INT32_MIN where that does not
// fit 32 bits (strongly negative settings). At least 6500 otherwise.
std::int32_t CctToTemperature(std::int32_t setting);

// Linear sRGB to XYZ: the primaries' columns scaled so that (1, 1, 1) maps to
// the D65 white.
Matrix3x3 SrgbToXyzMatrix();

// XYZ white (X/Y, 1, Z/Y) of a blackbody radiator at `kelvin`: Planck's
// spectral exitance weighted by the CIE 1931 colour-matching functions and
// summed over 360..830 nm in 5 nm steps.
Vector3 BlackbodyWhite(std::int32_t kelvin);

// Gains that turn the sRGB display white (D65) into the blackbody white at
// `kelvin` (Bradford adaptation, 1/2.2 gamma), scaled so the largest is
// exactly 1. Returns MIRROWEN_OK with all three written, or MIRROWEN_FAILED
// with nothing written when `gains` is null or the gains would not be finite
// and positive.
std::int32_t TemperatureToGains(std::int32_t kelvin, RgbTriple* gains);

// Gains of a colour-temperature setting, as the converters apply them:
// 1, 1, 1 for the setting 0 (no temperature correction, the model is not
// consulted), otherwise TemperatureToGains(CctToTemperature(setting)).
// Returns what TemperatureToGains returns, or MIRROWEN_OK for the setting 0.
std::int32_t SettingToGains(std::int32_t setting, RgbTriple* gains);

}  // namespace mirrowen

#endif
