// SPDX-License-Identifier: MIT
// The mirrowen command and its subcommands. Each takes the arguments after
// its own name, writes its report to `out` and its complaints to `err`, and
// returns the exit code.
#ifndef MIRROWEN_CLI_COMMANDS_H
#define MIRROWEN_CLI_COMMANDS_H

#include <ostream>

#include "arguments.h"

namespace mirrowen_cli {

// The whole command line after the program name.
int RunMirrowen(const Arguments& args, std::ostream& out, std::ostream& err);

int RunSettings(const Arguments& args, std::ostream& out, std::ostream& err);
int RunConvert(const Arguments& args, std::ostream& out, std::ostream& err);
int RunGains(const Arguments& args, std::ostream& out, std::ostream& err);
int RunChart(const Arguments& args, std::ostream& out, std::ostream& err);
// Where CUPS is found (MIRROWEN_PRINTER_COMMAND).
int RunPrinter(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace mirrowen_cli

#endif
