// SPDX-License-Identifier: MIT
#include "cli/printer/printer_actions.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/common/exit_codes.h"
#include "cli/common/printable.h"
#include "cli/platform/file_system.h"
#include "cli/printer/ppd_routes.h"
#include "cli/printer/printer_probe.h"
#include "job_options.h"

namespace mirrowen_cli {

namespace {

using mirrowen::kCctOption;
using mirrowen::kFollowOption;
using mirrowen::kPageLoggingOption;

// The longest add waits for a printer: to answer, and for cupsd to make
// the queue's PPD from what it answers.
constexpr auto kPrinterWait = std::chrono::seconds(15);
constexpr auto kQueuePoll = std::chrono::milliseconds(100);

class Setup {
public:
    Setup(const PrinterRequest& request, CupsServer& cups, std::ostream& out, std::ostream& err)
        : request_(request), cups_(cups), out_(out), err_(err), queue_(Quoted(request.queue)) {}

    int Add() {
        QueueState state;
        if (!Ask(&state)) {
            return kExitFailure;
        }
        if (state.exists) {
            return Fail("the queue " + queue_ + " exists already; mirrowen printer set " +
                        request_.queue + " sets it up");
        }
        const bool driver = !request_.model.empty() || !request_.ppdFile.empty();
        return driver ? AddDriverQueue() : AddEverywhereQueue();
    }

    int Set() {
        std::string ppd;
        if (!ExistingQueuePpd(&ppd)) {
            return kExitFailure;
        }
        std::string error;
        FilteredPpd filtered;
        if (!SetUpPpd(ppd, request_.defaults, &filtered, &error)) {
            return Fail(error + "; " + queue_ + " is left as it was");
        }
        if (!LoadQueuePpd(request_.queue, filtered.text, QueueArgs(filtered, false), &error)) {
            return Fail(error);
        }
        Report(filtered);
        return FilterWorks() ? kExitSuccess : kExitFailure;
    }

    int Restore() {
        std::string ppd;
        if (!ExistingQueuePpd(&ppd)) {
            return kExitFailure;
        }
        std::string error;
        RestoredPpd restored;
        if (!RestorePpd(ppd, &restored, &error)) {
            return Fail(error);
        }
        if (!restored.wasSetUp) {
            out_ << request_.queue << ": not set up for the " << kFilterProgram
                 << " filter; left as it is\n";
            return kExitSuccess;
        }
        std::vector<std::string> args;
        if (restored.setPageLogging) {
            args = {"-R", QueueDefault(kPageLoggingOption)};
        }
        if (!LoadQueuePpd(request_.queue, restored.text, args, &error)) {
            return Fail(error);
        }
        out_ << request_.queue << ": the " << kFilterProgram
             << " filter taken out; the routes are as they were\n";
        return kExitSuccess;
    }

private:
    int Fail(const std::string& problem) {
        err_ << "mirrowen printer: " << problem << "\n";
        return kExitFailure;
    }

    // A failed add: the queue it made goes again.
    int FailAdded(const std::string& problem) {
        Fail(problem);
        std::string error;
        QueueState state;
        if (cups_.Queue(request_.queue, &state, &error) && !state.exists) {
            return kExitFailure;
        }
        if (RunLpadmin({"-x" + request_.queue}, &error)) {
            err_ << "mirrowen printer: removed the queue " << queue_ << " that it made\n";
        } else {
            err_ << "mirrowen printer: cannot remove the queue " << queue_
                 << " that it made: " << error << "\n";
        }
        return kExitFailure;
    }

    bool Ask(QueueState* state) {
        std::string error;
        if (!cups_.Queue(request_.queue, state, &error)) {
            Fail(error);
            return false;
        }
        return true;
    }

    // The PPD of a queue that must be there already (set, restore); false
    // once the problem is told.
    bool ExistingQueuePpd(std::string* ppd) {
        QueueState state;
        if (!Ask(&state)) {
            return false;
        }
        if (!state.exists) {
            Fail("there is no queue " + queue_);
            return false;
        }
        std::string error;
        if (!cups_.QueuePpd(request_.queue, ppd, &error)) {
            Fail(error);
            return false;
        }
        return true;
    }

    // lpadmin's arguments beside the PPD: the job options' queue defaults
    // are the PPD's now (a queue default of the job options would win over
    // the dialog's choice), and page-logging as the set-up needs it.
    std::vector<std::string> QueueArgs(const FilteredPpd& filtered, bool enable) const {
        std::vector<std::string> args = {"-R", QueueDefault(kFollowOption), "-R",
                                         QueueDefault(kCctOption)};
        if (filtered.pdftopdfCounted) {
            args.insert(args.end(), {"-o", PageLoggingDefault()});
        } else if (filtered.pageLoggingBefore) {
            args.insert(args.end(), {"-R", QueueDefault(kPageLoggingOption)});
        }
        if (enable) {
            args.push_back("-E");
        }
        return args;
    }

    bool DriverPpd(std::string* ppd, std::string* error) {
        if (!request_.model.empty()) {
            return cups_.DriverPpd(request_.model, ppd, error);
        }
        Bytes bytes;
        bool tooLarge = false;
        std::string readError;
        if (!ReadPpdFile(request_.ppdFile, &bytes, &tooLarge, &readError)) {
            *error = tooLarge ? Quoted(request_.ppdFile) + " is larger than 16 MiB: no PPD"
                              : "cannot read " + Quoted(request_.ppdFile) + ": " + readError;
            return false;
        }
        if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
            *error = Quoted(request_.ppdFile) + " is compressed: uncompress it first (gunzip)";
            return false;
        }
        ppd->assign(bytes.begin(), bytes.end());
        return true;
    }

    int AddDriverQueue() {
        std::string ppd;
        std::string error;
        FilteredPpd filtered;
        if (!DriverPpd(&ppd, &error)) {
            return Fail(error + "; no queue was made");
        }
        if (!SetUpPpd(ppd, request_.defaults, &filtered, &error)) {
            return Fail(error + "; no queue was made");
        }
        std::vector<std::string> args = {"-v" + request_.deviceUri};
        const std::vector<std::string> rest = QueueArgs(filtered, true);
        args.insert(args.end(), rest.begin(), rest.end());
        if (!LoadQueuePpd(request_.queue, filtered.text, args, &error)) {
            return FailAdded(error);
        }
        Report(filtered);
        return FilterWorks() ? kExitSuccess : FailAdded("the queue cannot run the filter");
    }

    int AddEverywhereQueue() {
        const auto deadline = std::chrono::steady_clock::now() + kPrinterWait;
        std::string error;
        if (CanProbe(request_.deviceUri)) {
            std::vector<std::string> formats;
            if (!ProbePrinter(request_.deviceUri, kPrinterWait, &formats, &error)) {
                return Fail("cannot reach the printer at " + Quoted(request_.deviceUri) +
                            " within " + std::to_string(kPrinterWait.count()) + " s: " + error +
                            "; no queue was made");
            }
            if (std::none_of(formats.begin(), formats.end(), IsPrinterRaster)) {
                std::string taken;
                for (const std::string& format : formats) {
                    taken += (taken.empty() ? "" : ", ") + Printable(format, 100);
                }
                return Fail("the printer at " + Quoted(request_.deviceUri) +
                            " takes no PWG or Apple raster (it takes " +
                            (taken.empty() ? std::string("nothing it names") : taken) +
                            "), so the filter would get no pages; no queue was made");
            }
        }
        if (!RunLpadmin({"-p" + request_.queue, "-v" + request_.deviceUri, "-m", "everywhere"},
                        &error)) {
            return FailAdded(error);
        }
        // cupsd asks the printer and writes the PPD, then accepts jobs for
        // the queue; nothing may change it before (cupsd 2.4.2 can crash).
        QueueState state;
        while (!(cups_.Queue(request_.queue, &state, &error) && state.accepting)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return FailAdded("cupsd has made no PPD for " + queue_ + " within " +
                                 std::to_string(kPrinterWait.count()) + " s: the printer at " +
                                 Quoted(request_.deviceUri) + " does not answer it");
            }
            std::this_thread::sleep_for(kQueuePoll);
        }
        std::string ppd;
        FilteredPpd filtered;
        if (!cups_.QueuePpd(request_.queue, &ppd, &error) ||
            !SetUpPpd(ppd, request_.defaults, &filtered, &error)) {
            return FailAdded(error);
        }
        if (!LoadQueuePpd(request_.queue, filtered.text, QueueArgs(filtered, true), &error)) {
            return FailAdded(error);
        }
        Report(filtered);
        return FilterWorks() ? kExitSuccess : FailAdded("the queue cannot run the filter");
    }

    void Report(const FilteredPpd& filtered) {
        out_ << request_.queue << ": ";
        if (filtered.kind == QueueKind::kDriver) {
            out_ << "CUPS raster through the " << kFilterProgram << " filter before the driver";
        } else {
            for (std::size_t i = 0; i < filtered.routed.size(); ++i) {
                out_ << (i > 0 ? ", " : "") << filtered.routed[i];
            }
            out_ << " through the " << kFilterProgram << " filter";
        }
        out_ << "; colour follow " << request_.defaults.follow;
        if (request_.defaults.hasCct) {
            out_ << ", setting " << request_.defaults.cct;
        }
        out_ << "\n";
        for (const std::string& removed : filtered.removed) {
            out_ << "  took out the route \"" << removed << "\", which skipped the filter\n";
        }
    }

    // cupsd runs a filter only if it is owned by root and not group- or
    // world-writable, in folders of the same kind; it says so in the
    // queue's state reasons.
    bool FilterWorks() {
        QueueState state;
        std::string error;
        if (!cups_.Queue(request_.queue, &state, &error)) {
            Fail(error);
            return false;
        }
        for (const std::string& reason : state.reasons) {
            for (const char* problem : {"cups-missing-filter", "cups-insecure-filter"}) {
                if (reason.rfind(problem, 0) == 0) {
                    Fail("cupsd reports " + std::string(problem) + " for " + queue_ +
                         ": the filter must be lib/cups/filter/" + kFilterProgram +
                         " in cupsd's ServerBin, owned by root and not group- or "
                         "world-writable, in folders of the same kind; jobs fail until then");
                    return false;
                }
            }
        }
        return true;
    }

    const PrinterRequest& request_;
    CupsServer& cups_;
    std::ostream& out_;
    std::ostream& err_;
    const std::string queue_;  // quoted, for messages
};

}  // namespace

int RunPrinterAction(const PrinterRequest& request, CupsServer& cups, std::ostream& out,
                     std::ostream& err) {
    Setup setup(request, cups, out, err);
    switch (request.action) {
        case PrinterAction::kAdd: return setup.Add();
        case PrinterAction::kSet: return setup.Set();
        case PrinterAction::kRestore: break;
    }
    return setup.Restore();
}

}  // namespace mirrowen_cli
