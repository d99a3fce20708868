// SPDX-License-Identifier: MIT
// The job options that the mirrowen filter reads, by the names that jobs
// (lp -o NAME=VALUE), queue defaults (lpadmin -o NAME-default=VALUE) and
// the queue's PPD give them: one place for the filter and for mirrowen
// printer, which writes the PPD options and sets the queue defaults.
#ifndef MIRROWEN_CUPS_OPTIONS_JOB_OPTIONS_H
#define MIRROWEN_CUPS_OPTIONS_JOB_OPTIONS_H

#include <cstdint>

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

// The same two options as PPD options, which print dialogs and
// lpoptions -l show: MirrowenColorFollow=Auto|Manual|Off and
// MirrowenSetting=N (a named setting) or Custom.N (any setting). Where a
// job gives both spellings, mirrowen-color-follow and mirrowen-cct win.
inline constexpr char kFollowPpdOption[] = "MirrowenColorFollow";
inline constexpr char kFollowPpdAuto[] = "Auto";
inline constexpr char kFollowPpdManual[] = "Manual";
inline constexpr char kFollowPpdOff[] = "Off";
inline constexpr char kSettingPpdOption[] = "MirrowenSetting";
inline constexpr char kCustomChoice[] = "Custom";  // Custom.N
// The settings a dialog names, and the one it starts at.
inline constexpr std::int32_t kNamedSettings[] = {1000, 2000, 3000, 4000, 5000, 6000};
inline constexpr std::int32_t kDefaultNamedSetting = 5000;

// Standard options the filter follows: jobs that print gray pass unchanged,
// so that gray prints never take a tint. print-color-mode=monochrome (and
// process-monochrome), and the driver colour models that send gray through
// RGB raster: hpcups's KGray and CMYGray, Gutenprint's Gray and Black.
inline constexpr char kColorModeOption[] = "print-color-mode";
inline constexpr const char* kMonochromeModes[] = {"monochrome", "process-monochrome"};
inline constexpr char kColorModelOption[] = "ColorModel";
inline constexpr const char* kGrayColorModels[] = {"KGray", "CMYGray", "Gray", "Black"};

// pdftopdf's option for its page accounting, which mirrowen printer sets on
// to keep it where pdftopdf counted before (see cups/program/page_log.h).
inline constexpr char kPageLoggingOption[] = "page-logging";
inline constexpr char kPageLoggingOn[] = "on";

}  // namespace mirrowen

#endif
