// SPDX-License-Identifier: MIT
// The mirrowen command and its subcommands. Each takes the arguments after
// its own name, writes its report (or its data) to `out` and its status and
// complaints to `err`, and returns the exit code.
#ifndef MIRROWEN_CLI_COMMANDS_H
#define MIRROWEN_CLI_COMMANDS_H

#include <ostream>

#include "arguments.h"
#include "console.h"

namespace mirrowen_cli {

// The whole command line after the program name.
int RunMirrowen(const Arguments& args, const Console& console);
// The same with nothing on standard input and no terminal.
int RunMirrowen(const Arguments& args, std::ostream& out, std::ostream& err);

int RunSettings(const Arguments& args, std::ostream& out, std::ostream& err);
int RunSettingsSet(const Arguments& args, std::ostream& out, std::ostream& err);
int RunConvert(const Arguments& args, const Console& console);
int RunGains(const Arguments& args, std::ostream& out, std::ostream& err);
int RunChart(const Arguments& args, std::ostream& out, std::ostream& err);
// Where CUPS is found (MIRROWEN_PRINTER_COMMAND).
int RunPrinter(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace mirrowen_cli

#endif
