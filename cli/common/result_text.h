// SPDX-License-Identifier: MIT
// What GetTemperFollowValue's results mean, in words for the command's
// messages.
#ifndef MIRROWEN_CLI_COMMON_RESULT_TEXT_H
#define MIRROWEN_CLI_COMMON_RESULT_TEXT_H

#include <cstdint>
#include <string>

namespace mirrowen_cli {

// A result of GetTemperFollowValue.
std::string SettingsResultText(std::int32_t result);

}  // namespace mirrowen_cli

#endif
