// SPDX-License-Identifier: MIT
// The colour-follow readers behind GetTemperFollowValue, and the same rules
// for a caller that states the mode itself: the CUPS filter, whose job
// options give the mode and the manual setting.
#ifndef MIRROWEN_SETTINGS_COLOR_FOLLOW_H
#define MIRROWEN_SETTINGS_COLOR_FOLLOW_H

#include <cstdint>

#include "mirrowen.h"

namespace mirrowen {

enum class FollowMode { kOff, kAutomatic, kManual };

// A mode stated by the caller in place of the current user's mode value and
// manual setting (kModeValue and kManualCctValue in settings_keys.h).
struct FollowChoice {
    FollowMode mode = FollowMode::kAutomatic;
    bool hasManualCct = false;  // manual mode with a setting
    std::int32_t manualCct = 0;
};

// GetTemperFollowValue: the mode and the manual setting from the current
// user's key, then what the mode asks for; results and outputs as the
// public header documents them.
std::int32_t ReadTemperFollowValue(RgbTriple* factors, std::int32_t* cct) noexcept;

// What GetTemperFollowValue gives when the current user's key holds the
// mode value of `choice` (kModeOff, kModeAutomatic, kModeManual) and, for
// manual mode with a setting, that setting as the manual setting; that key
// is not read.
//   off        MIRROWEN_FOLLOW_OFF
//   manual     MIRROWEN_OK with the setting and the factors 0, 0, 0;
//              MIRROWEN_FOLLOW_OFF for the setting 0;
//              MIRROWEN_ERROR_FILE_NOT_FOUND without a setting
//   automatic  MIRROWEN_OK with the machine-wide sensor setting and factors,
//              read through one snapshot, each 0 where it cannot be read
// The outputs hold the defaults 5000 and 1, 1, 1 for every result but
// MIRROWEN_OK; null outputs give MIRROWEN_FAILED as for GetTemperFollowValue.
std::int32_t ReadTemperFollowValueFor(const FollowChoice& choice, RgbTriple* factors,
                                      std::int32_t* cct) noexcept;

}  // namespace mirrowen

#endif
