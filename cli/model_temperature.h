// SPDX-License-Identifier: MIT
// The model temperature that the library derives from a setting.
#ifndef MIRROWEN_CLI_MODEL_TEMPERATURE_H
#define MIRROWEN_CLI_MODEL_TEMPERATURE_H

#include <cstdint>

namespace mirrowen_cli {

// trunc(exp(10 - 0.0009 x cct) + 6500) kelvin, or INT32_MIN where that
// reaches 2^31. For display only: the library does not export it.
std::int32_t ModelTemperature(std::int32_t cct);

}  // namespace mirrowen_cli

#endif
