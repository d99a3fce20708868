// SPDX-License-Identifier: MIT
// A wrong command line, reported as every subcommand reports it: one line
// saying what is wrong, one line saying where the help is.
#ifndef MIRROWEN_CLI_COMMON_USAGE_ERROR_H
#define MIRROWEN_CLI_COMMON_USAGE_ERROR_H

#include <ostream>
#include <string>

namespace mirrowen_cli {

// Writes "mirrowen COMMAND: MESSAGE" and "Try 'mirrowen COMMAND --help' for
// more information." to `err` ("mirrowen: MESSAGE" and "Try 'mirrowen
// --help' ..." for an empty `command`) and returns kExitUsage. `message` is
// written as it is: quote outside text in it with Quoted or Printable.
int UsageError(std::ostream& err, const std::string& command, const std::string& message);

}  // namespace mirrowen_cli

#endif
