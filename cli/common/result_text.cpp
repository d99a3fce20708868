// SPDX-License-Identifier: MIT
#include "cli/common/result_text.h"

#include "mirrowen.h"

namespace mirrowen_cli {

std::string SettingsResultText(std::int32_t result) {
    switch (result) {
        case MIRROWEN_OK:
            return "settings read";
        case MIRROWEN_FAILED:
            return "no triple for the factors was given";
        case MIRROWEN_ERROR_FILE_NOT_FOUND:
            return "not configured: the colour-follow settings or the manual setting do not exist";
        case MIRROWEN_FOLLOW_OFF:
            return "colour follow is off (or manual mode with the setting 0)";
        case MIRROWEN_ERROR_ACCESS_DENIED:
            return "access to the colour-follow settings was denied";
        case MIRROWEN_ERROR_MORE_DATA:
            return "a colour-follow value is too long to be read";
        case MIRROWEN_ERROR_BADDB:
            return "a settings file does not follow the .reg format";
        default:
            return "the colour-follow settings could not be read (system error " +
                   std::to_string(result) + ")";
    }
}

}  // namespace mirrowen_cli
