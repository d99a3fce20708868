// SPDX-License-Identifier: MIT
// Asking a network printer what it takes before an IPP Everywhere queue is
// made for it, so that an unreachable printer, a wrong path or a printer
// without a raster format is reported at once and no queue is made.
#ifndef MIRROWEN_CLI_PRINTER_PRINTER_PROBE_H
#define MIRROWEN_CLI_PRINTER_PRINTER_PROBE_H

#include <chrono>
#include <string>
#include <vector>

namespace mirrowen_cli {

// Whether `uri` names a printer that can be asked: ipp, ipps, http or https.
bool CanProbe(const std::string& uri);

// The document formats the printer at `uri` takes (Get-Printer-Attributes,
// document-format-supported), giving up after `limit`. False with `*error`
// saying what went wrong: no connection, an HTTP status such as 404, or an
// IPP error.
bool ProbePrinter(const std::string& uri, std::chrono::milliseconds limit,
                  std::vector<std::string>* formats, std::string* error);

}  // namespace mirrowen_cli

#endif
