// SPDX-License-Identifier: MIT
#include "model_temperature.h"

#include <cmath>
#include <limits>

namespace mirrowen_cli {

// Mirrors the library's documented mapping from a setting to kelvin, in the
// same order of operations. It uses the C runtime's exp where the library
// has its own, so a result right at a whole kelvin could differ by one.
std::int32_t ModelTemperature(std::int32_t cct) {
    const double t = std::exp(10.0 - static_cast<double>(cct) * 0.0009) + 6500.0;
    if (t >= 2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(t);
}

}  // namespace mirrowen_cli
