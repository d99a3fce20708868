// SPDX-License-Identifier: MIT
// The defaults of the queue's PPD options that the filter follows, read
// from the PPD that CUPS names in the PPD environment variable.
#ifndef MIRROWEN_CUPS_OPTIONS_PPD_DEFAULTS_H
#define MIRROWEN_CUPS_OPTIONS_PPD_DEFAULTS_H

#include <string>

#include "follow_request.h"

namespace mirrowen_filter {

// The marked defaults (ppdMarkDefaults) of MirrowenColorFollow,
// MirrowenSetting (a custom default as Custom.N) and ColorModel in the PPD
// at `path`. Returns false with `*error` saying why when the PPD cannot be
// read.
bool ReadPpdDefaults(const std::string& path, PpdDefaults* defaults, std::string* error);

}  // namespace mirrowen_filter

#endif
