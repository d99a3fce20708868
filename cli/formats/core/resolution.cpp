// SPDX-License-Identifier: MIT
#include "cli/formats/core/resolution.h"

#include <cmath>

namespace mirrowen_cli {

Resolution ResolutionIn(const Resolution& resolution, Resolution::Unit unit) {
    constexpr double kMetresPerInch = 0.0254;
    double perMetre = 0.0;
    switch (resolution.unit) {
        case Resolution::Unit::kPerInch: perMetre = 1.0 / kMetresPerInch; break;
        case Resolution::Unit::kPerCentimetre: perMetre = 100.0; break;
        case Resolution::Unit::kPerMetre: perMetre = 1.0; break;
        default: return Resolution{};
    }
    double perUnit = 1.0;
    switch (unit) {
        case Resolution::Unit::kPerInch: perUnit = kMetresPerInch; break;
        case Resolution::Unit::kPerCentimetre: perUnit = 0.01; break;
        case Resolution::Unit::kPerMetre: perUnit = 1.0; break;
        default: return Resolution{};
    }
    return Resolution{unit, resolution.x * perMetre * perUnit, resolution.y * perMetre * perUnit};
}

std::uint32_t WholeResolution(double value, std::uint32_t largest) {
    const double rounded = std::floor(value + 0.5);
    return rounded >= 1.0 && rounded <= largest ? static_cast<std::uint32_t>(rounded) : 0;
}

}  // namespace mirrowen_cli
