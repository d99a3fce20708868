// SPDX-License-Identifier: MIT
// The setting and factors a job is converted at, read by the library's own
// rules: the job's mode in place of the user's settings, and in automatic
// mode the machine-wide settings file found through XDG_CONFIG_DIRS as
// usual, read as GetTemperFollowValue reads it.
#ifndef MIRROWEN_CUPS_OPTIONS_JOB_SETTINGS_H
#define MIRROWEN_CUPS_OPTIONS_JOB_SETTINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "follow_request.h"
#include "mirrowen.h"

namespace mirrowen_filter {

struct JobSetting {
    bool convert = false;  // false: the pages pass through unchanged
    std::int32_t cct = 0;
    RgbTriple factors = {1.0, 1.0, 1.0};
};

// Reads the setting and factors that `request` asks for, writing nothing
// and changing no environment. Adds WARNING:, INFO: and DEBUG: lines for
// the job's log to `messages`: a WARNING for a setting given outside manual
// mode, for manual mode without a setting, and for a machine-wide settings
// file that automatic mode cannot use (settings_fault.h).
void ReadJobSetting(const FollowRequest& request, JobSetting* setting,
                    std::vector<std::string>* messages);

}  // namespace mirrowen_filter

#endif
