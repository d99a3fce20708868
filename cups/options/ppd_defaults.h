// SPDX-License-Identifier: MIT
// The defaults of the queue's PPD options that the filter follows, read
// from the PPD that CUPS names in the PPD environment variable.
#ifndef MIRROWEN_CUPS_OPTIONS_PPD_DEFAULTS_H
#define MIRROWEN_CUPS_OPTIONS_PPD_DEFAULTS_H

#include <string>

#include "follow_request.h"

namespace mirrowen_filter {

// The defaults of MirrowenColorFollow and MirrowenSetting in the PPD at
// `path`, as their *Default lines give them (ParseFollowRequest judges
// them), and the marked default (ppdMarkDefaults) of ColorModel. Returns
// false with `*error` saying why when the PPD cannot be read, at once for
// anything that is not a regular file (a FIFO, a device, a folder).
bool ReadPpdDefaults(const std::string& path, PpdDefaults* defaults, std::string* error);

}  // namespace mirrowen_filter

#endif
