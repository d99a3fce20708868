// SPDX-License-Identifier: MIT
// The mirrowen command: picks the subcommand named first and runs it with
// the arguments after its name. Every subcommand writes its report (or its
// data) to standard output and its status and complaints to standard error,
// and returns the exit code.
#ifndef MIRROWEN_CLI_COMMAND_MIRROWEN_COMMAND_H
#define MIRROWEN_CLI_COMMAND_MIRROWEN_COMMAND_H

#include <ostream>

#include "cli/common/arguments.h"
#include "cli/common/console.h"

namespace mirrowen_cli {

// The whole command line after the program name.
int RunMirrowen(const Arguments& args, const Console& console);
// The same with nothing on standard input and no terminal.
int RunMirrowen(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace mirrowen_cli

#endif
