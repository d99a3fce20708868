// SPDX-License-Identifier: MIT
// What CUPS hands a filter: the command line (job-id user title copies
// options [file]), the job's options, and the content types in the
// environment.
#ifndef MIRROWEN_CUPS_FILTER_ARGUMENTS_H
#define MIRROWEN_CUPS_FILTER_ARGUMENTS_H

#include <cups/raster.h>

#include <cstdint>
#include <string>

namespace mirrowen_filter {

// The job's colour-follow choice, from the job's options (which carry the
// queue's defaults where the job gives none).
enum class FollowMode { kAuto, kManual, kOff };

struct FollowRequest {
    FollowMode mode = FollowMode::kAuto;
    bool hasCct = false;  // mirrowen-cct was given (job_options.h)
    std::int32_t cct = 0;
};

struct FilterCommandLine {
    std::string options;     // argv[5]
    std::string inputPath;   // argv[6], empty: standard input
};

// Reads argv as CUPS passes it: 6 or 7 arguments. Returns false for any
// other count.
bool ParseFilterCommandLine(int argc, const char* const* argv, FilterCommandLine* line);

// Reads mirrowen-color-follow and mirrowen-cct from the options text (as
// cupsParseOptions reads it). Returns false with `*error` naming the option
// and its value when a value is malformed.
bool ParseFollowRequest(const std::string& options, FollowRequest* request, std::string* error);

// The raster form to write: from FINAL_CONTENT_TYPE when it names a raster
// type this filter writes (image/pwg-raster, image/urf), otherwise from
// CONTENT_TYPE. Either may be null. Returns false when neither names one.
bool ChooseOutputMode(const char* finalContentType, const char* contentType, cups_mode_t* mode);

}  // namespace mirrowen_filter

#endif
