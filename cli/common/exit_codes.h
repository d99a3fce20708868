// SPDX-License-Identifier: MIT
// The command's exit codes.
#ifndef MIRROWEN_CLI_COMMON_EXIT_CODES_H
#define MIRROWEN_CLI_COMMON_EXIT_CODES_H

namespace mirrowen_cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the work could not be done
constexpr int kExitUsage = 2;    // the command line is wrong

}  // namespace mirrowen_cli

#endif
