// SPDX-License-Identifier: MIT
// Through libcups's PPD interface, the one that reads a queue's PPD in a
// filter, which libcups marks deprecated.
#include "ppd_defaults.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <strings.h>

#include "job_options.h"

namespace mirrowen_filter {

namespace {

std::string MarkedChoice(ppd_file_t* ppd, const char* option) {
    const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, option);
    if (choice == nullptr) {
        return "";
    }
    if (strcasecmp(choice->choice, mirrowen::kCustomChoice) == 0) {
        // A custom choice of one whole number, as MirrowenSetting has.
        ppd_coption_t* custom = ppdFindCustomOption(ppd, option);
        ppd_cparam_t* param = custom != nullptr ? ppdFirstCustomParam(custom) : nullptr;
        if (param == nullptr || param->type != PPD_CUSTOM_INT) {
            return "";
        }
        return std::string(mirrowen::kCustomChoice) + "." +
               std::to_string(param->current.custom_int);
    }
    return choice->choice;
}

}  // namespace

bool ReadPpdDefaults(const std::string& path, PpdDefaults* defaults, std::string* error) {
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (ppd == nullptr) {
        int line = 0;
        const ppd_status_t status = ppdLastError(&line);
        *error = std::string(ppdErrorString(status)) + " (line " + std::to_string(line) + ")";
        return false;
    }
    ppdMarkDefaults(ppd);
    defaults->follow = MarkedChoice(ppd, mirrowen::kFollowPpdOption);
    defaults->setting = MarkedChoice(ppd, mirrowen::kSettingPpdOption);
    defaults->colorModel = MarkedChoice(ppd, mirrowen::kColorModelOption);
    ppdClose(ppd);
    return true;
}

}  // namespace mirrowen_filter

#pragma GCC diagnostic pop
