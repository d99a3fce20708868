// SPDX-License-Identifier: MIT
#include "color/blackbody_gains.h"

#include <cmath>
#include <limits>

#include "color/bradford.h"
#include "color/cie1931_table.h"
#include "color/color_constants.h"
#include "color/portable_math.h"
#include "color/pi.h"

namespace mirrowen {
namespace {

// Second radiation constant hc/k, millimetre-kelvin.
constexpr double kC2MillimetreKelvin = 14.387863142323088;
// Planck constant h / 1e-34 J s, and speed of light c / 1e8 m/s.
constexpr double kPlanck = 6.626176;
constexpr double kLightSpeed = 2.99792458;
// The powers of ten left out of h, c and the wavelength in metres.
constexpr double kPowersOfTen = 1e-12;
// Nanometres to micrometres, and micrometre-kelvin to millimetre-kelvin.
constexpr double kMilli = 0.001;

constexpr double kTwoTo31 = 2147483648.0;

bool IsPositiveFinite(double v) {
    return v > 0.0 && v <= std::numeric_limits<double>::max();
}

}  // namespace

std::int32_t CctToTemperature(std::int32_t setting) {
    const double d = static_cast<double>(setting) * 0.0009;
    const double e = PortableExp(10.0 - d);
    const double t = e + 6500.0;
    if (!(t < kTwoTo31)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(t);
}

Vector3 BlackbodyWhite(std::int32_t kelvin) {
    const double t = kelvin;
    // 2 pi h c^2, without its powers of ten.
    const double c1 = (((kPi * 2) * kPlanck) * kLightSpeed) * kLightSpeed;
    // The exponentials first, all independent of each other, so that the
    // processor overlaps them (nearly twice as fast as one sample at a time);
    // every value is computed exactly as before and summed in the same order.
    double e[kCie1931Samples];
    for (int i = 0; i < kCie1931Samples; ++i) {
        const int nm = kCie1931FirstNm + kCie1931StepNm * i;
        const double lambda = nm * kMilli;  // micrometres
        e[i] = PortableExp(kC2MillimetreKelvin / ((lambda * t) * kMilli));
    }
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    for (int i = 0; i < kCie1931Samples; ++i) {
        const int nm = kCie1931FirstNm + kCie1931StepNm * i;
        const double lambda = nm * kMilli;  // micrometres
        const double lambda5 = (((lambda * lambda) * lambda) * lambda) * lambda;
        const double w = c1 / ((e[i] - 1) * (lambda5 * kPowersOfTen));
        x = x + w * kCie1931XBar[i];
        y = y + w * kCie1931YBar[i];
        z = z + w * kCie1931ZBar[i];
    }
    return Vector3{x / y, 1.0, z / y};
}

Matrix3x3 SrgbToXyzMatrix() {
    Matrix3x3 primariesInverse;
    InvertMatrix3x3(primariesInverse, kSrgbPrimaries);
    const Vector3 s = Multiply(primariesInverse, kD65White);
    Matrix3x3 m;
    for (int r = 0; r < 3; ++r) {
        for (int j = 0; j < 3; ++j) {
            m[3 * r + j] = kSrgbPrimaries[3 * r + j] * s[j];
        }
    }
    return m;
}

std::int32_t TemperatureToGains(std::int32_t kelvin, RgbTriple* gains) {
    const Matrix3x3 rgbToXyz = SrgbToXyzMatrix();
    Matrix3x3 xyzToRgb;
    InvertMatrix3x3(xyzToRgb, rgbToXyz);

    // Adapt the D65 white of sRGB to the blackbody white.
    Matrix3x3 adaptation;
    BradfordAdaptationMatrix(kD65White, BlackbodyWhite(kelvin), adaptation);

    // The encoded display white (1, 1, 1), linearised, adapted and re-encoded.
    const double g = PortablePow(1.0, kGammaDecode);
    const Vector3 display = Multiply(rgbToXyz, Vector3{g, g, g});
    const Vector3 adapted = Multiply(adaptation, display);
    const Vector3 linear = Multiply(xyzToRgb, adapted);
    const double red = PortablePow(linear[0], kGammaEncode);
    const double green = PortablePow(linear[1], kGammaEncode);
    const double blue = PortablePow(linear[2], kGammaEncode);

    const double m = red > green ? red : green;
    const double divisor = m > blue ? m : blue;
    if (gains == nullptr) {
        return MIRROWEN_FAILED;
    }
    const RgbTriple out = {red / divisor, green / divisor, blue / divisor};
    // Only reachable for temperatures the setting mapping never yields.
    if (!IsPositiveFinite(out.red) || !IsPositiveFinite(out.green) ||
        !IsPositiveFinite(out.blue)) {
        return MIRROWEN_FAILED;
    }
    *gains = out;
    return MIRROWEN_OK;
}

std::int32_t SettingToGains(std::int32_t setting, RgbTriple* gains) {
    if (setting == 0) {
        if (gains == nullptr) {
            return MIRROWEN_FAILED;
        }
        *gains = RgbTriple{1.0, 1.0, 1.0};
        return MIRROWEN_OK;
    }
    return TemperatureToGains(CctToTemperature(setting), gains);
}

}  // namespace mirrowen
