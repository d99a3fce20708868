// SPDX-License-Identifier: MIT
// What a job asks of the filter, from its options (which carry the queue
// defaults set with lpadmin -o NAME-default=VALUE) over the defaults of
// the queue's PPD options (job_options.h names them all):
//
//   mode     mirrowen-color-follow, else MirrowenColorFollow, else the
//            PPD's default MirrowenColorFollow, else automatic
//   setting  mirrowen-cct, else MirrowenSetting, else the PPD's default
//            MirrowenSetting; it counts in manual mode only
//   gray     print-color-mode=monochrome or process-monochrome, or a gray
//            ColorModel (the job's, else the PPD's default)
#ifndef MIRROWEN_CUPS_OPTIONS_FOLLOW_REQUEST_H
#define MIRROWEN_CUPS_OPTIONS_FOLLOW_REQUEST_H

#include <cstdint>
#include <string>

namespace mirrowen_filter {

enum class FollowMode { kAuto, kManual, kOff };

struct FollowRequest {
    FollowMode mode = FollowMode::kAuto;
    bool hasCct = false;
    std::int32_t cct = 0;
    // The job option that gave the setting ("mirrowen-cct=4000"), or ""
    // when it came from the PPD or there is none.
    std::string cctOption;
    // The job option that makes the job print gray ("ColorModel=KGray"), or
    // "" for a colour job.
    std::string grayOption;
    // A default of the queue's PPD that the job would follow but that is
    // malformed ("the PPD's line *DefaultMirrowenSetting: Custom.abc is
    // not ..."), or "". A bad queue default must not stop every job: the
    // pages then pass unchanged, with a WARNING of this text.
    std::string unusableDefault;
};

// The defaults of the queue's PPD options (ppd_defaults.h); empty where
// the PPD has no such option.
struct PpdDefaults {
    std::string follow;      // MirrowenColorFollow, as its *Default line gives it
    std::string setting;     // MirrowenSetting: N or Custom.N, as its *Default line gives it
    std::string colorModel;  // ColorModel, as the PPD marks it
};

// Reads the request from the options text (as cupsParseOptions reads it)
// over `defaults`. Returns false with `*error` naming the option and its
// value (as Shown writes it) when a value of the job is malformed; a
// malformed default that the job would follow (the mode where the job
// gives none, the setting in manual mode where the job gives none) sets
// unusableDefault instead. The PPD option choices are read without regard
// to case, as CUPS marks them.
bool ParseFollowRequest(const std::string& options, const PpdDefaults& defaults,
                        FollowRequest* request, std::string* error);

}  // namespace mirrowen_filter

#endif
