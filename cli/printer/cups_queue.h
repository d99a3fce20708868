// SPDX-License-Identifier: MIT
// A CUPS queue as mirrowen printer sees it, through the CUPS tools (run as
// child processes from argument vectors) and libcups: whether it exists and
// accepts jobs, its PPD, and the reasons cupsd gives against its filters.
// Queue names go into the same argument as their option (-pQUEUE), so that
// a name that starts with '-' is never taken for an option.
#ifndef MIRROWEN_CLI_PRINTER_CUPS_QUEUE_H
#define MIRROWEN_CLI_PRINTER_CUPS_QUEUE_H

#include <ostream>
#include <string>
#include <vector>

namespace mirrowen_cli {

// Runs a CUPS tool (argv[0] from PATH); on failure says so on `err` with
// what the tool printed, after "mirrowen printer: ".
bool RunCupsTool(const std::vector<std::string>& argv, std::ostream& err);

// lpstat -pQUEUE succeeds.
bool QueueExists(const std::string& queue);

// lpstat -aQUEUE says it accepts jobs.
bool QueueAccepting(const std::string& queue);

// The queue's PPD as the server has it (GET /printers/QUEUE.ppd).
bool FetchQueuePpd(const std::string& queue, std::string* text, std::ostream& err);

// lpadmin -pQUEUE -P FILE ARGS..., with FILE a private copy of `ppd`.
bool LoadQueuePpd(const std::string& queue, const std::string& ppd,
                  const std::vector<std::string>& args, std::ostream& err);

// The first of cups-missing-filter and cups-insecure-filter among the
// queue's printer-state-reasons (cupsd cannot find a filter, or will not run
// it), or "" for neither.
std::string FilterProblem(const std::string& queue);

}  // namespace mirrowen_cli

#endif
