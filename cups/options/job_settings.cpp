// SPDX-License-Identifier: MIT
#include "job_settings.h"

#include <cstdio>

#include "filter_messages.h"
#include "job_options.h"
#include "settings/color_follow.h"
#include "settings_fault.h"

namespace mirrowen_filter {

namespace {

using mirrowen::kCctOption;
using mirrowen::kFollowOption;

// The library's reading of the job's mode; a setting counts in manual mode
// alone.
mirrowen::FollowChoice ChoiceOf(const FollowRequest& request) {
    mirrowen::FollowChoice choice;
    switch (request.mode) {
        case FollowMode::kOff: choice.mode = mirrowen::FollowMode::kOff; break;
        case FollowMode::kAuto: choice.mode = mirrowen::FollowMode::kAutomatic; break;
        case FollowMode::kManual: choice.mode = mirrowen::FollowMode::kManual; break;
    }
    choice.hasManualCct = request.mode == FollowMode::kManual && request.hasCct;
    choice.manualCct = request.cct;
    return choice;
}

std::string FactorsText(const RgbTriple& factors) {
    char text[96];
    std::snprintf(text, sizeof text, "%.17g, %.17g, %.17g", factors.red, factors.green,
                  factors.blue);
    return text;
}

}  // namespace

void ReadJobSetting(const FollowRequest& request, JobSetting* setting,
                    std::vector<std::string>* messages) {
    if (request.mode == FollowMode::kAuto) {
        std::string path;
        const std::string fault = MachineSettingsFault(&path);
        if (!fault.empty()) {
            messages->push_back("WARNING: automatic colour follow cannot use " + Shown(path) +
                                ": " + Shown(fault) + "; the pages print without its settings");
        }
    }
    std::int32_t cct = 0;
    RgbTriple factors = {0.0, 0.0, 0.0};
    const std::int32_t result =
        mirrowen::ReadTemperFollowValueFor(ChoiceOf(request), &factors, &cct);
    if (request.mode != FollowMode::kManual && !request.cctOption.empty()) {
        messages->push_back("WARNING: " + request.cctOption + " is ignored: colour follow is not " +
                            mirrowen::kFollowManual);
    }
    setting->convert = result != MIRROWEN_FOLLOW_OFF;
    setting->cct = cct;
    setting->factors = factors;
    if (result == MIRROWEN_FOLLOW_OFF) {
        messages->push_back(request.mode == FollowMode::kOff
                                ? "DEBUG: colour follow is off: the pages pass through unchanged"
                                : "DEBUG: the manual setting is 0: the pages pass through "
                                  "unchanged");
    } else if (result != MIRROWEN_OK) {
        if (request.mode == FollowMode::kManual && !request.hasCct) {
            messages->push_back("WARNING: " + std::string(kFollowOption) + "=" +
                                mirrowen::kFollowManual + " without " + kCctOption +
                                ": converting at the default setting " + std::to_string(cct));
        } else {
            messages->push_back("WARNING: the settings could not be read (result " +
                                std::to_string(result) + "): converting at the default setting " +
                                std::to_string(cct));
        }
    }
    if (setting->convert) {
        messages->push_back("DEBUG: colour follow at setting " + std::to_string(cct) +
                            " with factors " + FactorsText(factors));
    }
}

}  // namespace mirrowen_filter
