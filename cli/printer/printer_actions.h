// SPDX-License-Identifier: MIT
// What mirrowen printer add, set and restore do to the CUPS server.
#ifndef MIRROWEN_CLI_PRINTER_PRINTER_ACTIONS_H
#define MIRROWEN_CLI_PRINTER_PRINTER_ACTIONS_H

#include <ostream>

#include "cli/printer/cups_queue.h"
#include "cli/printer/printer_arguments.h"

namespace mirrowen_cli {

// Carries out `request` on `cups` (connected); returns the exit code.
int RunPrinterAction(const PrinterRequest& request, CupsServer& cups, std::ostream& out,
                     std::ostream& err);

}  // namespace mirrowen_cli

#endif
