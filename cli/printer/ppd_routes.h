// SPDX-License-Identifier: MIT
// A queue's PPD set up for the filter, and restored again. Two kinds of
// queue, two routes into the filter, one section of the PPD that holds
// everything the set-up adds:
//
//   driverless  (IPP Everywhere: *cupsFilter2 lines that send PWG or Apple
//               raster straight to the printer): those lines send it
//               through the filter instead, since CUPS applies no
//               *cupsPreFilter to that last step; every other *cupsFilter2
//               line is taken out, as its pages would skip the filter, and
//               kept in the section as a comment for the restore
//   driver      (a driver that takes CUPS raster, such as Gutenprint's or
//               hpcups): *cupsPreFilter: "application/vnd.cups-raster 0
//               mirrowen", which runs the filter between the raster filter
//               and the driver
//
// and for both the PPD options of the job options (ppd_options.h). The
// section runs from "*% mirrowen printer: begin" to "*% mirrowen printer:
// end"; restoring takes it out, puts back the lines kept in it and sends
// the driverless raster straight to the printer again. The section also
// notes whether the set-up set the queue default page-logging=on, so that
// the restore takes out only what the set-up put in.
#ifndef MIRROWEN_CLI_PRINTER_PPD_ROUTES_H
#define MIRROWEN_CLI_PRINTER_PPD_ROUTES_H

#include <string>
#include <vector>

#include "cli/printer/ppd_options.h"

namespace mirrowen_cli {

// The name of the queue's default for the job option `option`
// ("mirrowen-cct-default"), and the page-logging default that driverless
// queues get ("page-logging-default=on").
std::string QueueDefault(const char* option);
std::string PageLoggingDefault();

// Whether `type` is raster that a driverless printer takes as it is: PWG or
// Apple raster.
bool IsPrinterRaster(const std::string& type);

// The filter's program name in the PPD's routes.
inline constexpr char kFilterProgram[] = "mirrowen";

enum class QueueKind { kDriverless, kDriver };

struct FilteredPpd {
    QueueKind kind = QueueKind::kDriverless;
    std::string text;                  // the PPD set up
    std::vector<std::string> routed;   // the types that now go through the filter
    std::vector<std::string> removed;  // the *cupsFilter2 values taken out
    // pdftopdf counted the pages on the route the filter now takes (it does
    // when PWG raster went straight to the printer, and stops when the
    // route ends in a program it does not know): the queue default
    // page-logging=on keeps it counting.
    bool pdftopdfCounted = false;
    // The set-up that `ppd` held before had set page-logging=on.
    bool pageLoggingBefore = false;
};

// `ppd` restored (RestorePpd), then set up for the filter with `defaults`.
// Returns false with `*error` when a filter line cannot be read, when a
// driverless raster route runs through another program, or when the PPD
// has no raster route at all (PostScript or PDF only), naming why.
bool SetUpPpd(const std::string& ppd, const QueueDefaults& defaults, FilteredPpd* out,
              std::string* error);

struct RestoredPpd {
    std::string text;
    bool wasSetUp = false;        // the PPD held a set-up, now taken out
    bool setPageLogging = false;  // and that set-up set the queue default page-logging=on
};

// `ppd` without the set-up: the section out, its kept lines back in, the
// driverless raster routes straight to the printer again. False with
// `*error` when the section has no end.
bool RestorePpd(const std::string& ppd, RestoredPpd* out, std::string* error);

}  // namespace mirrowen_cli

#endif
