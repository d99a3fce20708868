// SPDX-License-Identifier: MIT
#include "cli/common/result_text.h"

#include <cstring>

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

std::string PathResultText(std::int32_t result) {
    if (result == 0) {
        return "the destination file was written";
    }
    if (result > 0) {
        // The runtime library's error number from opening one of the files.
        return std::string("the source or the destination file could not be opened: ") +
               std::strerror(result);
    }
    return "the file could not be converted: a path is longer than 260 bytes, memory ran out, "
           "or the destination could not be written whole";
}

}  // namespace mirrowen_cli
