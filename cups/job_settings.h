// SPDX-License-Identifier: MIT
// The setting and factors a job is converted at, read with the library's
// own rules: GetTemperFollowValue, over a per-user settings file that states
// the job's mode, and the machine-wide settings file found through
// XDG_CONFIG_DIRS as usual.
#ifndef MIRROWEN_CUPS_JOB_SETTINGS_H
#define MIRROWEN_CUPS_JOB_SETTINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "filter_arguments.h"
#include "mirrowen.h"

namespace mirrowen_filter {

struct JobSetting {
    bool convert = false;  // false: the pages pass through unchanged
    std::int32_t cct = 0;
    RgbTriple factors = {1.0, 1.0, 1.0};
};

// The per-user settings file (user.reg) that states `request`: off 0,
// automatic 1, manual 2 with its ManualCCT when one is given.
std::string UserSettingsFile(const FollowRequest& request);

// Writes that file into a fresh private folder below `temporaryRoot`
// (CUPS gives each filter its TMPDIR), points XDG_CONFIG_HOME at the folder,
// calls GetTemperFollowValue once, then restores XDG_CONFIG_HOME and removes
// the folder. Adds WARNING: and DEBUG: lines for the job's log to
// `messages`. Returns false with `*error` when the file cannot be written or
// the call fails.
bool ReadJobSetting(const FollowRequest& request, const std::string& temporaryRoot,
                    JobSetting* setting, std::vector<std::string>* messages, std::string* error);

}  // namespace mirrowen_filter

#endif
