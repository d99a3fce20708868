// SPDX-License-Identifier: MIT
#include "cli/common/output_format.h"

#include <cstdio>

#include "color/blackbody_gains.h"

namespace mirrowen_cli {

std::string FormatFixed(double value, int decimals) {
    char text[400];  // the largest double in full, with its decimals
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string FormatNumber(double value, bool csv) {
    char text[32];
    std::snprintf(text, sizeof text, csv ? "%.17g" : "%.6f", value);
    return text;
}

std::string FormatTemperature(std::int32_t cct, bool csv) {
    if (cct == 0) {
        return csv ? "" : "none";
    }
    return std::to_string(mirrowen::CctToTemperature(cct));
}

}  // namespace mirrowen_cli
