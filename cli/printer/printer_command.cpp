// SPDX-License-Identifier: MIT
// mirrowen printer: sets up CUPS queues so that their raster goes through
// the mirrowen filter, and restores them.
#include "cli/printer/printer_command.h"

#include "cli/common/exit_codes.h"
#include "cli/common/usage_error.h"
#include "cli/printer/cups_queue.h"
#include "cli/printer/printer_actions.h"
#include "cli/printer/printer_arguments.h"

namespace mirrowen_cli {

int RunPrinter(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << PrinterUsageText();
        return kExitSuccess;
    }
    PrinterRequest request;
    std::string problem;
    if (!ParsePrinterRequest(args, &request, &problem)) {
        return UsageError(err, "printer", problem);
    }
    CupsServer cups;
    if (!cups.Connect(&problem)) {
        err << "mirrowen printer: " << problem << "\n";
        return kExitFailure;
    }
    return RunPrinterAction(request, cups, out, err);
}

}  // namespace mirrowen_cli
