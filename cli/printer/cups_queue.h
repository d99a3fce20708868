// SPDX-License-Identifier: MIT
// The CUPS server as mirrowen printer sees it: the one lpadmin talks to
// (CUPS_SERVER, client.conf), asked through libcups's IPP requests (which
// queues exist, whether they accept jobs, the reasons cupsd gives against
// their filters, their PPDs and the drivers' PPDs) and changed through
// lpadmin, run as a child process from an argument vector. Queue names go
// into the same argument as their option (-pQUEUE), so that a name that
// starts with '-' is never taken for an option.
#ifndef MIRROWEN_CLI_PRINTER_CUPS_QUEUE_H
#define MIRROWEN_CLI_PRINTER_CUPS_QUEUE_H

#include <cups/cups.h>

#include <string>
#include <vector>

#include "cli/common/bytes.h"

namespace mirrowen_cli {

struct QueueState {
    bool exists = false;
    bool accepting = false;
    std::vector<std::string> reasons;  // printer-state-reasons
};

class CupsServer {
public:
    CupsServer() = default;
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Connects to cupsd; false with `*error` naming the server and why when
    // it cannot be reached.
    bool Connect(std::string* error);

    // What cupsd says of the queue; false with `*error` when it cannot say.
    bool Queue(const std::string& queue, QueueState* state, std::string* error);

    // The queue's PPD as cupsd has it (GET /printers/QUEUE.ppd).
    bool QueuePpd(const std::string& queue, std::string* text, std::string* error);

    // The PPD of a driver by the name lpinfo -m lists (CUPS-Get-PPD).
    bool DriverPpd(const std::string& name, std::string* text, std::string* error);

private:
    http_t* http_ = nullptr;
};

// Reads the PPD file `path`, of at most 16 MiB (Gutenprint's are about
// 300 kB): false with `*error` in the system's words, or with `*tooLarge`
// set when it is larger.
bool ReadPpdFile(const std::string& path, Bytes* bytes, bool* tooLarge, std::string* error);

// Runs lpadmin with `args` (looked up in PATH); false with `*error` holding
// its exit status and what it printed.
bool RunLpadmin(const std::vector<std::string>& args, std::string* error);

// lpadmin -pQUEUE -P FILE ARGS..., FILE a private copy of `ppd`.
bool LoadQueuePpd(const std::string& queue, const std::string& ppd,
                  const std::vector<std::string>& args, std::string* error);

}  // namespace mirrowen_cli

#endif
