// SPDX-License-Identifier: MIT
// The filter's two job options as PPD options, so that print dialogs and
// lpoptions -l show them: MirrowenColorFollow (Auto, Manual, Off) and
// MirrowenSetting (named settings, each labelled with its model
// temperature, and any setting as Custom.N), defaulting to the queue's
// defaults.
#ifndef MIRROWEN_CLI_PRINTER_PPD_OPTIONS_H
#define MIRROWEN_CLI_PRINTER_PPD_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace mirrowen_cli {

// The queue's defaults: a mode as the command line spells it (job_options.h)
// and, for manual mode, a setting.
struct QueueDefaults {
    std::string follow;
    bool hasCct = false;
    std::int32_t cct = 0;
};

// The PPD lines of both options (without line endings).
std::vector<std::string> OptionLines(const QueueDefaults& defaults);

// The MirrowenSetting choice for `cct`: its name when it is a named
// setting, Custom.N otherwise.
std::string SettingChoice(std::int32_t cct);

}  // namespace mirrowen_cli

#endif
