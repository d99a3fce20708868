// SPDX-License-Identifier: MIT
// Help text that several commands share.
#ifndef MIRROWEN_CLI_COMMON_HELP_TEXT_H
#define MIRROWEN_CLI_COMMON_HELP_TEXT_H

namespace mirrowen_cli {

// What a colour-temperature setting is, for every command that takes one.
inline constexpr char kSettingNote[] =
    "A colour-temperature setting is not a temperature in kelvin: the model\n"
    "temperature is trunc(exp(10 - 0.0009 x N) + 6500) K, so higher settings give\n"
    "lower temperatures, and every setting above about 11111 gives 6500 K\n"
    "('mirrowen gains' lists them). The setting 0 applies no temperature\n"
    "correction.\n";

}  // namespace mirrowen_cli

#endif
