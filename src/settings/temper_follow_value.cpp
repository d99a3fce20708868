// SPDX-License-Identifier: MIT
// GetTemperFollowValue, the exported entry over the colour-follow readers.
#include <cstdint>

#include "mirrowen.h"
#include "settings/color_follow.h"

extern "C" MIRROWEN_API std::int32_t MIRROWEN_CALL GetTemperFollowValue(RgbTriple* factors,
                                                                        std::int32_t* cct) {
    return mirrowen::ReadTemperFollowValue(factors, cct);
}
