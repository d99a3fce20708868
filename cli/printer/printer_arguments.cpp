// SPDX-License-Identifier: MIT
#include "cli/printer/printer_arguments.h"

#include <vector>

#include "cli/common/printable.h"
#include "job_options.h"

namespace mirrowen_cli {

namespace {

using mirrowen::kCctOption;
using mirrowen::kFollowAuto;
using mirrowen::kFollowManual;
using mirrowen::kFollowOff;
using mirrowen::kFollowOption;
using mirrowen::kFollowPpdOption;
using mirrowen::kSettingPpdOption;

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

bool Fail(std::string* problem, const std::string& text) {
    *problem = text;
    return false;
}

}  // namespace

std::string PrinterUsageText() {
    const std::string follow = kFollowOption;
    const std::string cct = kCctOption;
    return "Usage: mirrowen printer add QUEUE DEVICE-URI [--model NAME | --ppd FILE]\n"
           "                              [--follow MODE] [--cct N]\n"
           "  or:  mirrowen printer set QUEUE [--follow MODE] [--cct N]\n"
           "  or:  mirrowen printer restore QUEUE\n"
           "\n"
           "Sets up a CUPS queue so that its raster goes through the mirrowen filter.\n"
           "add makes the queue QUEUE for the printer at DEVICE-URI and enables it:\n"
           "without --model or --ppd an IPP Everywhere queue (lpadmin -m everywhere),\n"
           "once the printer has answered that it takes PWG or Apple raster; with\n"
           "them a queue with that driver (NAME as lpinfo -m lists it), whose CUPS\n"
           "raster the filter converts before the driver. set sets up an existing\n"
           "queue of either kind again: after its PPD was made afresh, or to change\n"
           "the defaults. restore takes the filter out and gives the queue its\n"
           "routes as they were. A queue that sends the printer no raster\n"
           "(PostScript or PDF only) is refused. A failed add leaves no queue.\n"
           "\n"
           "  --follow MODE   the queue default of colour follow: auto (the default)\n"
           "                  follows the machine-wide automatic settings, manual the\n"
           "                  setting --cct N, off leaves the pages unchanged\n"
           "  --cct N         the queue default setting, with --follow manual\n"
           "\n"
           "Print dialogs and lpoptions -l show the two as the PPD options " +
           std::string(kFollowPpdOption) +
           "\n"
           "and " +
           kSettingPpdOption + " (lp -o " + kSettingPpdOption +
           "=Custom.N for any setting); a job\n"
           "may give " +
           follow + "=MODE and " + cct +
           "=N instead, which win\n"
           "where a job gives both. The CUPS server is the one lpadmin uses\n"
           "(CUPS_SERVER).\n";
}

bool ParsePrinterRequest(const Arguments& args, PrinterRequest* request, std::string* problem) {
    if (args.empty()) {
        return Fail(problem, "add, set or restore is missing");
    }
    if (args[0] == "add") {
        request->action = PrinterAction::kAdd;
    } else if (args[0] == "set") {
        request->action = PrinterAction::kSet;
    } else if (args[0] == "restore") {
        request->action = PrinterAction::kRestore;
    } else {
        return Fail(problem, "unknown action " + Quoted(args[0]));
    }
    request->defaults.follow = kFollowAuto;
    std::vector<std::string> positional;
    bool followGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string value;
        bool missing = false;
        if (TakeOption(args, &i, "--follow", &value, &missing)) {
            if (missing ||
                (value != kFollowAuto && value != kFollowManual && value != kFollowOff)) {
                return Fail(problem, std::string("--follow takes ") + kFollowAuto + ", " +
                                         kFollowManual + " or " + kFollowOff);
            }
            request->defaults.follow = value;
            followGiven = true;
        } else if (TakeOption(args, &i, "--cct", &value, &missing)) {
            if (missing || !ParseInt32(value, &request->defaults.cct)) {
                return Fail(problem, "--cct takes a whole number in the 32-bit range");
            }
            request->defaults.hasCct = true;
        } else if (TakeOption(args, &i, "--model", &value, &missing)) {
            if (missing || value.empty()) {
                return Fail(problem, "--model takes a driver's name, as lpinfo -m lists it");
            }
            request->model = value;
        } else if (TakeOption(args, &i, "--ppd", &value, &missing)) {
            if (missing || value.empty()) {
                return Fail(problem, "--ppd takes a PPD file");
            }
            request->ppdFile = value;
        } else if (LooksLikeOption(args[i])) {
            return Fail(problem, "unknown option " + Quoted(args[i]));
        } else {
            positional.push_back(args[i]);
        }
    }
    const bool add = request->action == PrinterAction::kAdd;
    if (positional.size() != (add ? 2u : 1u)) {
        return Fail(problem,
                    add ? "add takes QUEUE and DEVICE-URI" : std::string(args[0]) + " takes QUEUE");
    }
    if (!add && (!request->model.empty() || !request->ppdFile.empty())) {
        return Fail(problem, "--model and --ppd go with add");
    }
    if (!request->model.empty() && !request->ppdFile.empty()) {
        return Fail(problem, "--model and --ppd exclude each other");
    }
    if (request->action == PrinterAction::kRestore && (followGiven || request->defaults.hasCct)) {
        return Fail(problem, "restore takes no --follow or --cct");
    }
    if (request->defaults.hasCct && request->defaults.follow != kFollowManual) {
        return Fail(problem, std::string("--cct goes with --follow ") + kFollowManual);
    }
    request->queue = positional[0];
    if (!IsQueueName(request->queue)) {
        return Fail(problem, Quoted(request->queue) +
                                 " is no CUPS queue name (1 to 127 bytes, no spaces, control "
                                 "characters, / \\ ? ' \" or #)");
    }
    if (add) {
        request->deviceUri = positional[1];
        if (!IsDeviceUri(request->deviceUri)) {
            return Fail(problem, Quoted(request->deviceUri) + " is no device URI");
        }
    }
    return true;
}

}  // namespace mirrowen_cli
