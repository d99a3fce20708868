// SPDX-License-Identifier: MIT
// The job options that the mirrowen filter reads, by the names that jobs
// (lp -o NAME=VALUE) and queue defaults (lpadmin -o NAME-default=VALUE)
// give them: one place for the filter and for mirrowen printer, which sets
// the queue defaults.
#ifndef MIRROWEN_CUPS_JOB_OPTIONS_H
#define MIRROWEN_CUPS_JOB_OPTIONS_H

namespace mirrowen {

// mirrowen-color-follow=off|auto|manual
inline constexpr char kFollowOption[] = "mirrowen-color-follow";
inline constexpr char kFollowOff[] = "off";
inline constexpr char kFollowAuto[] = "auto";
inline constexpr char kFollowManual[] = "manual";

// mirrowen-cct=N, a whole number in the 32-bit range, for manual mode
inline constexpr char kCctOption[] = "mirrowen-cct";

// What follows an option's name in the name of the queue's default for it.
inline constexpr char kQueueDefaultSuffix[] = "-default";

}  // namespace mirrowen

#endif
