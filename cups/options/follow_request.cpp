// SPDX-License-Identifier: MIT
#include "follow_request.h"

#include <cups/cups.h>
#include <strings.h>

#include <charconv>
#include <cstring>
#include <system_error>

#include "filter_messages.h"
#include "job_options.h"

namespace mirrowen_filter {

namespace {

using namespace mirrowen;

const char kRange[] = "a whole number from -2147483648 to 2147483647";

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

std::string Named(const char* option, const char* value) {
    return std::string(option) + "=" + Shown(value);
}

// The PPD line that gives `option` the default `value`.
std::string PpdLine(const char* option, const char* value) {
    return std::string("the PPD's line *Default") + option + ": " + Shown(value);
}

// A whole decimal number, optionally negative, that fits 32 bits; nothing
// else in the text.
bool ParseSetting(const char* text, std::int32_t* value) {
    const char* end = text + std::strlen(text);
    std::int32_t parsed = 0;
    const std::from_chars_result result = std::from_chars(text, end, parsed);
    if (result.ec != std::errc() || result.ptr != end || result.ptr == text) {
        return false;
    }
    *value = parsed;
    return true;
}

// A MirrowenSetting choice: N, or Custom.N.
bool ParseSettingChoice(const char* choice, std::int32_t* value) {
    const std::size_t custom = sizeof kCustomChoice - 1;
    if (strncasecmp(choice, kCustomChoice, custom) == 0 && choice[custom] == '.') {
        choice += custom + 1;
    }
    return ParseSetting(choice, value);
}

bool ReadMode(const char* job, const char* jobChoice, const std::string& ppdChoice,
              FollowRequest* request, std::string* error) {
    FollowMode* mode = &request->mode;
    if (job != nullptr) {
        if (std::strcmp(job, kFollowAuto) == 0) {
            *mode = FollowMode::kAuto;
        } else if (std::strcmp(job, kFollowManual) == 0) {
            *mode = FollowMode::kManual;
        } else if (std::strcmp(job, kFollowOff) == 0) {
            *mode = FollowMode::kOff;
        } else {
            *error = Named(kFollowOption, job) + " is not " + kFollowOff + ", " + kFollowAuto +
                     " or " + kFollowManual;
            return false;
        }
        return true;
    }
    const char* choice = jobChoice != nullptr ? jobChoice : ppdChoice.c_str();
    if (choice[0] == '\0') {
        return true;
    }
    if (Same(choice, kFollowPpdAuto)) {
        *mode = FollowMode::kAuto;
    } else if (Same(choice, kFollowPpdManual)) {
        *mode = FollowMode::kManual;
    } else if (Same(choice, kFollowPpdOff)) {
        *mode = FollowMode::kOff;
    } else {
        const std::string problem = std::string(" is not ") + kFollowPpdAuto + ", " +
                                    kFollowPpdManual + " or " + kFollowPpdOff;
        if (jobChoice == nullptr) {
            request->unusableDefault = PpdLine(kFollowPpdOption, choice) + problem;
            return true;
        }
        *error = Named(kFollowPpdOption, choice) + problem;
        return false;
    }
    return true;
}

bool ReadCct(const char* job, const char* jobChoice, const std::string& ppdChoice,
             FollowRequest* request, std::string* error) {
    if (job != nullptr) {
        if (!ParseSetting(job, &request->cct)) {
            *error = Named(kCctOption, job) + " is not " + kRange;
            return false;
        }
        request->hasCct = true;
        request->cctOption = Named(kCctOption, job);
        return true;
    }
    const char* choice = jobChoice != nullptr ? jobChoice : ppdChoice.c_str();
    if (choice[0] == '\0') {
        return true;
    }
    if (!ParseSettingChoice(choice, &request->cct)) {
        const std::string problem =
            std::string(" is not N or ") + kCustomChoice + ".N, N " + kRange;
        if (jobChoice != nullptr) {
            *error = Named(kSettingPpdOption, choice) + problem;
            return false;
        }
        // The queue's default setting counts in manual mode alone.
        if (request->mode == FollowMode::kManual && request->unusableDefault.empty()) {
            request->unusableDefault = PpdLine(kSettingPpdOption, choice) + problem;
        }
        return true;
    }
    request->hasCct = true;
    if (jobChoice != nullptr) {
        request->cctOption = Named(kSettingPpdOption, choice);
    }
    return true;
}

std::string GrayOption(const char* colorMode, const char* jobModel, const std::string& ppdModel) {
    if (colorMode != nullptr) {
        for (const char* monochrome : kMonochromeModes) {
            if (std::strcmp(colorMode, monochrome) == 0) {
                return Named(kColorModeOption, colorMode);
            }
        }
    }
    const char* model = jobModel != nullptr ? jobModel : ppdModel.c_str();
    for (const char* gray : kGrayColorModels) {
        if (Same(model, gray)) {
            return Named(kColorModelOption, model);
        }
    }
    return "";
}

}  // namespace

bool ParseFollowRequest(const std::string& options, const PpdDefaults& defaults,
                        FollowRequest* request, std::string* error) {
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(options.c_str(), 0, &parsed);
    const auto option = [&](const char* name) { return cupsGetOption(name, count, parsed); };
    FollowRequest result;
    const bool ok =
        ReadMode(option(kFollowOption), option(kFollowPpdOption), defaults.follow, &result,
                 error) &&
        ReadCct(option(kCctOption), option(kSettingPpdOption), defaults.setting, &result, error);
    result.grayOption =
        GrayOption(option(kColorModeOption), option(kColorModelOption), defaults.colorModel);
    cupsFreeOptions(count, parsed);
    if (ok) {
        *request = result;
    }
    return ok;
}

}  // namespace mirrowen_filter
