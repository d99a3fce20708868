// SPDX-License-Identifier: MIT
// mirrowen printer: makes or changes a CUPS queue so that its raster goes
// through the mirrowen filter.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "cli/common/exit_codes.h"
#include "cli/printer/cups_queue.h"
#include "cli/printer/ppd_routes.h"
#include "cli/printer/printer_command.h"
#include "job_options.h"

namespace mirrowen_cli {

namespace {

using mirrowen::kCctOption;
using mirrowen::kFollowAuto;
using mirrowen::kFollowManual;
using mirrowen::kFollowOff;
using mirrowen::kFollowOption;

// The usage text, with the job options' names.
std::string UsageText() {
    const std::string follow = kFollowOption;
    const std::string cct = kCctOption;
    return "Usage: mirrowen printer add QUEUE DEVICE-URI [--follow MODE] [--cct N]\n"
           "  or:  mirrowen printer set QUEUE [--follow MODE] [--cct N]\n"
           "\n"
           "Makes or changes a CUPS queue so that its raster goes through the mirrowen\n"
           "filter. add makes the IPP Everywhere queue QUEUE for the printer at\n"
           "DEVICE-URI (lpadmin -m everywhere), waits until cupsd has written its PPD,\n"
           "sends the PPD's raster (image/pwg-raster, image/urf) through the filter,\n"
           "removes the routes that would skip it, sets the queue defaults and enables\n"
           "the queue. set does the same to an existing queue without enabling it:\n"
           "after its PPD was made afresh, or to change the defaults.\n"
           "\n"
           "  --follow MODE   the queue default of the job option " + follow + ":\n"
           "                  auto (the default) follows the machine-wide automatic\n"
           "                  settings, manual the setting --cct N, off leaves the\n"
           "                  pages unchanged\n"
           "  --cct N         the queue default of " + cct + ", with --follow manual\n"
           "\n"
           "A job overrides the defaults with the options " + follow + "=MODE\n"
           "and " + cct + "=N (lp -o NAME=VALUE). The CUPS server is the one lpadmin\n"
           "uses (CUPS_SERVER).\n";
}

// The name of the queue's default for a job option.
std::string QueueDefault(const char* option) {
    return std::string(option) + mirrowen::kQueueDefaultSuffix;
}

const char kFilterName[] = "mirrowen";
// cupsd gives up on a printer that does not answer within 30 s.
constexpr auto kQueueWait = std::chrono::seconds(60);
constexpr auto kQueuePoll = std::chrono::milliseconds(200);

struct PrinterRequest {
    bool add = false;
    std::string queue;
    std::string deviceUri;
    std::string follow = kFollowAuto;
    bool hasCct = false;
    std::int32_t cct = 0;
};

// CUPS queue names: 1 to 127 bytes, no spaces or control characters, none
// of / \ ? ' " #.
bool IsQueueName(const std::string& name) {
    if (name.empty() || name.size() > 127) {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F || std::string("/\\?'\"#").find(c) != std::string::npos) {
            return false;
        }
    }
    return true;
}

// A URI: a scheme, a colon, and no spaces or control characters.
bool IsDeviceUri(const std::string& uri) {
    const std::size_t colon = uri.find(':');
    if (colon == 0 || colon == std::string::npos || colon + 1 == uri.size()) {
        return false;
    }
    for (const char c : uri) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

bool Usage(std::ostream& err, const std::string& problem) {
    err << "mirrowen printer: " << problem << "\n\n" << UsageText();
    return false;
}

bool ParsePrinterRequest(const Arguments& args, PrinterRequest* request, std::ostream& err) {
    if (args.empty() || (args[0] != "add" && args[0] != "set")) {
        return Usage(err, args.empty() ? "add or set is missing" : "unknown action '" + args[0] + "'");
    }
    request->add = args[0] == "add";
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string value;
        bool missing = false;
        if (TakeOption(args, &i, "--follow", &value, &missing)) {
            const bool mode =
                value == kFollowAuto || value == kFollowManual || value == kFollowOff;
            if (missing || !mode) {
                return Usage(err, std::string("--follow takes ") + kFollowAuto + ", " +
                                      kFollowManual + " or " + kFollowOff);
            }
            request->follow = value;
        } else if (TakeOption(args, &i, "--cct", &value, &missing)) {
            if (missing || !ParseInt32(value, &request->cct)) {
                return Usage(err, "--cct takes a whole number in the 32-bit range");
            }
            request->hasCct = true;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return Usage(err, "unknown option '" + args[i] + "'");
        } else {
            positional.push_back(args[i]);
        }
    }
    const std::size_t wanted = request->add ? 2 : 1;
    if (positional.size() != wanted) {
        return Usage(err, request->add ? "add takes QUEUE and DEVICE-URI" : "set takes QUEUE");
    }
    if (request->hasCct && request->follow != kFollowManual) {
        return Usage(err, std::string("--cct goes with --follow ") + kFollowManual);
    }
    request->queue = positional[0];
    if (!IsQueueName(request->queue)) {
        return Usage(err, "'" + request->queue +
                              "' is no CUPS queue name (1 to 127 bytes, no spaces, "
                              "control characters, / \\ ? ' \" or #)");
    }
    if (request->add) {
        request->deviceUri = positional[1];
        if (!IsDeviceUri(request->deviceUri)) {
            return Usage(err, "'" + request->deviceUri + "' is no device URI");
        }
    }
    return true;
}

// A new everywhere queue rejects jobs until cupsd has asked the printer
// for its attributes and written the PPD; cupsd then accepts jobs for it.
// Nothing else may touch the queue before that (cupsd 2.4.2 can crash).
bool WaitForNewQueue(const PrinterRequest& request, std::ostream& err) {
    const auto deadline = std::chrono::steady_clock::now() + kQueueWait;
    while (!QueueAccepting(request.queue)) {
        if (std::chrono::steady_clock::now() > deadline) {
            err << "mirrowen printer: cupsd has made no PPD for " << request.queue << " within "
                << kQueueWait.count() << " s; is the printer at " << request.deviceUri
                << " reachable? cupsd removes the unfinished queue by itself\n";
            return false;
        }
        std::this_thread::sleep_for(kQueuePoll);
    }
    return true;
}

// Routes the queue's PPD through the filter and loads it with the queue
// defaults; with `enable` the queue is enabled and accepts jobs as well.
bool RouteQueue(const PrinterRequest& request, bool enable, std::ostream& out, std::ostream& err) {
    std::string ppd;
    if (!FetchQueuePpd(request.queue, &ppd, err)) {
        return false;
    }
    RoutedPpd routed;
    std::string problem;
    if (!RouteRasterThroughFilter(ppd, kFilterName, &routed, &problem)) {
        err << "mirrowen printer: " << problem << "; " << request.queue << " is left as it was\n";
        return false;
    }
    std::vector<std::string> args = {"-o", QueueDefault(kFollowOption) + "=" + request.follow};
    if (request.hasCct) {
        args.insert(args.end(),
                    {"-o", QueueDefault(kCctOption) + "=" + std::to_string(request.cct)});
    } else {
        args.insert(args.end(), {"-R", QueueDefault(kCctOption)});
    }
    if (enable) {
        args.push_back("-E");
    }
    if (!LoadQueuePpd(request.queue, routed.text, args, err)) {
        return false;
    }
    out << request.queue << ": ";
    for (std::size_t i = 0; i < routed.routed.size(); ++i) {
        out << (i > 0 ? ", " : "") << routed.routed[i];
    }
    out << " through the " << kFilterName << " filter; colour follow " << request.follow;
    if (request.hasCct) {
        out << ", setting " << request.cct;
    }
    out << "\n";
    for (const std::string& removed : routed.removed) {
        out << "  removed the route \"" << removed << "\", which skipped the filter\n";
    }
    // cupsd runs a filter only if it is owned by root and not group- or
    // world-writable, in folders of the same kind.
    const std::string reason = FilterProblem(request.queue);
    if (!reason.empty()) {
        err << "mirrowen printer: cupsd reports " << reason << " for " << request.queue
            << ": the filter must be lib/cups/filter/" << kFilterName
            << " in cupsd's ServerBin, owned by root and not group- or world-writable,"
               " in folders of the same kind; jobs fail until then\n";
        return false;
    }
    return true;
}

}  // namespace

int RunPrinter(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << UsageText();
        return kExitSuccess;
    }
    PrinterRequest request;
    if (!ParsePrinterRequest(args, &request, err)) {
        return kExitUsage;
    }
    if (request.add) {
        if (QueueExists(request.queue)) {
            err << "mirrowen printer: the queue " << request.queue
                << " exists already; mirrowen printer set " << request.queue
                << " routes it through the filter\n";
            return kExitFailure;
        }
        if (!RunCupsTool({"lpadmin", "-p" + request.queue, "-v" + request.deviceUri, "-m",
                      "everywhere"},
                     err) ||
            !WaitForNewQueue(request, err)) {
            return kExitFailure;
        }
    } else if (!QueueExists(request.queue)) {
        err << "mirrowen printer: there is no queue " << request.queue << "\n";
        return kExitFailure;
    }
    return RouteQueue(request, request.add, out, err) ? kExitSuccess : kExitFailure;
}

}  // namespace mirrowen_cli
