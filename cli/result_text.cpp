// SPDX-License-Identifier: MIT
#include "result_text.h"

#include <cstring>

namespace mirrowen_cli {

namespace {

// BmpPathConvert's answer when both paths name the same file, as well as
// the runtime's "access denied".
constexpr std::int32_t kAccessDenied = 13;

}  // namespace

// Turns the numeric results of reading the settings and of converting a file into phrases for
// messages. The two functions are separate because the same number means different things to each:
// 2 is "not configured" for the settings, but a runtime library error number for a path. The
// phrases carry no closing full stop, so a caller can set them in parentheses or quotes.
std::string SettingsResultText(std::int32_t result) {
    switch (result) {
        case 0:
            return "settings read";
        case -1:
            return "no triple for the factors was given";
        case 2:
            return "not configured: the colour-follow settings or the manual setting do not exist";
        case 3:
            return "colour follow is off (or manual mode with the setting 0)";
        case 5:
            return "access to the colour-follow settings was denied";
        case 234:
            return "a colour-follow value is too long to be read";
        case 1009:
            return "a settings file does not follow the .reg format";
        // The number stays in the text, so that a code without its own phrase can still be looked
        // up.
        default:
            return "the colour-follow settings could not be read (system error " +
                   std::to_string(result) + ")";
    }
}

std::string PathResultText(std::int32_t result) {
    if (result == 0) {
        return "the destination file was written";
    }
    // Tested before the other positive numbers, because this one has two possible causes and the
    // text must name both.
    if (result == kAccessDenied) {
        return std::string("the destination is the source file, or a file could not be opened: ") +
               std::strerror(result);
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
