// SPDX-License-Identifier: MIT
#include "filter_arguments.h"

#include <cups/cups.h>

#include <charconv>
#include <cstring>
#include <system_error>

#include "job_options.h"

namespace mirrowen_filter {

using mirrowen::kCctOption;
using mirrowen::kFollowOption;

namespace {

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

bool RasterMode(const char* contentType, cups_mode_t* mode) {
    if (contentType == nullptr) {
        return false;
    }
    if (std::strcmp(contentType, "image/pwg-raster") == 0) {
        *mode = CUPS_RASTER_WRITE_PWG;
        return true;
    }
    if (std::strcmp(contentType, "image/urf") == 0) {
        *mode = CUPS_RASTER_WRITE_APPLE;
        return true;
    }
    return false;
}

}  // namespace

bool ParseFilterCommandLine(int argc, const char* const* argv, FilterCommandLine* line) {
    if (argc != 6 && argc != 7) {
        return false;
    }
    line->options = argv[5];
    line->inputPath = argc == 7 ? argv[6] : "";
    return true;
}

bool ParseFollowRequest(const std::string& options, FollowRequest* request, std::string* error) {
    cups_option_t* parsed = nullptr;
    const int count = cupsParseOptions(options.c_str(), 0, &parsed);
    FollowRequest result;
    bool ok = true;
    if (const char* mode = cupsGetOption(kFollowOption, count, parsed)) {
        if (std::strcmp(mode, mirrowen::kFollowAuto) == 0) {
            result.mode = FollowMode::kAuto;
        } else if (std::strcmp(mode, mirrowen::kFollowManual) == 0) {
            result.mode = FollowMode::kManual;
        } else if (std::strcmp(mode, mirrowen::kFollowOff) == 0) {
            result.mode = FollowMode::kOff;
        } else {
            *error = std::string(kFollowOption) + "=" + mode + " is not " + mirrowen::kFollowOff +
                     ", " + mirrowen::kFollowAuto + " or " + mirrowen::kFollowManual;
            ok = false;
        }
    }
    if (const char* cct = cupsGetOption(kCctOption, count, parsed); ok && cct != nullptr) {
        if (ParseSetting(cct, &result.cct)) {
            result.hasCct = true;
        } else {
            *error = std::string(kCctOption) + "=" + cct +
                     " is not a whole number from -2147483648 to 2147483647";
            ok = false;
        }
    }
    cupsFreeOptions(count, parsed);
    if (ok) {
        *request = result;
    }
    return ok;
}

bool ChooseOutputMode(const char* finalContentType, const char* contentType, cups_mode_t* mode) {
    return RasterMode(finalContentType, mode) || RasterMode(contentType, mode);
}

}  // namespace mirrowen_filter
