// SPDX-License-Identifier: MIT
// mirrowen printer: CUPS queues whose raster goes through the filter.
// Built on Linux where CUPS is found.
#ifndef MIRROWEN_CLI_PRINTER_PRINTER_COMMAND_H
#define MIRROWEN_CLI_PRINTER_PRINTER_COMMAND_H

#include <ostream>

#include "cli/common/arguments.h"

namespace mirrowen_cli {

// The arguments after "printer"; returns the exit code.
int RunPrinter(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace mirrowen_cli

#endif
