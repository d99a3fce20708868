// SPDX-License-Identifier: MIT
// The command line of mirrowen printer.
#ifndef MIRROWEN_CLI_PRINTER_PRINTER_ARGUMENTS_H
#define MIRROWEN_CLI_PRINTER_PRINTER_ARGUMENTS_H

#include <string>

#include "cli/common/arguments.h"
#include "cli/printer/ppd_options.h"

namespace mirrowen_cli {

enum class PrinterAction { kAdd, kSet, kRestore };

struct PrinterRequest {
    PrinterAction action = PrinterAction::kAdd;
    std::string queue;
    std::string deviceUri;  // add
    std::string model;      // add --model: a driver as lpinfo -m lists it
    std::string ppdFile;    // add --ppd
    QueueDefaults defaults;
};

// The usage text, with the job options' names.
std::string PrinterUsageText();

// Reads the arguments after "printer"; false with `*problem` (one line,
// outside text quoted) for a wrong command line.
bool ParsePrinterRequest(const Arguments& args, PrinterRequest* request, std::string* problem);

}  // namespace mirrowen_cli

#endif
