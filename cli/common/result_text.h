// SPDX-License-Identifier: MIT
// What the library's result codes mean, in words for the command's messages.
#ifndef MIRROWEN_CLI_COMMON_RESULT_TEXT_H
#define MIRROWEN_CLI_COMMON_RESULT_TEXT_H

#include <cstdint>
#include <string>

namespace mirrowen_cli {

// A result of GetTemperFollowValue.
std::string SettingsResultText(std::int32_t result);

// A result of BmpPathConvert. 13 is read as the runtime's "access denied";
// the caller, which knows the paths, tells MIRROWEN_SAME_FILE apart.
std::string PathResultText(std::int32_t result);

}  // namespace mirrowen_cli

#endif
