// SPDX-License-Identifier: MIT
// The white-balance gains of a setting, measured through the exported
// converter.
#ifndef MIRROWEN_CLI_GAIN_PROBE_H
#define MIRROWEN_CLI_GAIN_PROBE_H

#include <cstdint>

#include "mirrowen.h"

namespace mirrowen_cli {

// Measures the red, green and blue gains that BmpBufferConvert applies for
// `cct`. Returns true with `gains` written, or false (gains untouched) when
// the converter refuses the probe image.
bool MeasureGains(std::int32_t cct, RgbTriple* gains);

}  // namespace mirrowen_cli

#endif
