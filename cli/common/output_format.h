// SPDX-License-Identifier: MIT
// Numbers as the command prints them: short for people, exact for scripts.
#ifndef MIRROWEN_CLI_COMMON_OUTPUT_FORMAT_H
#define MIRROWEN_CLI_COMMON_OUTPUT_FORMAT_H

#include <cstdint>
#include <string>

namespace mirrowen_cli {

// Six decimals for people; with `csv`, 17 significant digits, enough to
// give back the same double.
std::string FormatNumber(double value, bool csv);

// `value` with `decimals` digits after the point ("0.4476", "310").
std::string FormatFixed(double value, int decimals);

// The model temperature of a setting in kelvin; for the setting 0, which
// applies no temperature correction, "none" (empty with `csv`).
std::string FormatTemperature(std::int32_t cct, bool csv);

}  // namespace mirrowen_cli

#endif
