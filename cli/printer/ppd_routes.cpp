// SPDX-License-Identifier: MIT
#include "cli/printer/ppd_routes.h"

#include <cstdlib>

#include "cli/printer/ppd_lines.h"
#include "job_options.h"

namespace mirrowen_cli {

namespace {

// Rewrites a PPD so that its raster passes through the filter, and undoes that again. SetUpPpd
// first runs RestorePpd, so a second set-up starts from the restored text and does not pile up
// changes. Driverless routes get their program replaced in place; everything else goes into one
// marked section at the end, which also stores the lines taken out. RestorePpd drops the section,
// puts those lines back and resets the programs. Both functions write `*out` only on success.
const char kBegin[] = "*% mirrowen printer: begin";
const char kEnd[] = "*% mirrowen printer: end";
// The rest of such a line is the body of the line taken out. These marker texts are both written
// and searched for, so after a change to one, PPDs set up with the old text would no longer be
// restored.
const char kKept[] = "*% mirrowen printer took out: ";
// Followed by the queue default's name (job_options.h).
const char kDefaultSet[] = "*% mirrowen printer set the queue default ";
const char kCupsRaster[] = "application/vnd.cups-raster";
const char kPwgRaster[] = "image/pwg-raster";

// A route that hands PWG or Apple raster to the printer as it is (or to the
// filter, after a set-up).
bool IsDriverlessRaster(const FilterRoute& route) {
    return route.keyword == "*cupsFilter2" && IsPrinterRaster(route.source) &&
           route.destination == route.source;
}

// The line with the route's program replaced and everything else as it was.
std::string WithProgram(const std::string& body, const FilterRoute& route,
                        const std::string& program) {
    // ReadFilterRoute allows only blanks after the closing quote and takes the program up to it,
    // so the program is exactly the characters before the last quote. With "image/urf image/urf 0
    // -" one character is replaced.
    const std::size_t close = body.rfind('"');
    return body.substr(0, close - route.program.size()) + program + body.substr(close);
}

bool StartsWith(const std::string& text, const char* start) {
    return text.compare(0, std::char_traits<char>::length(start), start) == 0;
}

// The filter lines of `lines`; false with `*error` for one that cannot be
// read.
bool ReadRoutes(const std::vector<PpdLine>& lines, std::vector<FilterRoute>* routes,
                std::vector<std::size_t>* at, std::string* error) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FilterRoute route;
        bool malformed = false;
        if (ReadFilterRoute(lines[i].body, &route, &malformed)) {
            // The two vectors run in parallel: routes[r] was read from lines[at[r]].
            routes->push_back(route);
            at->push_back(i);
        } else if (malformed) {
            *error = "cannot read the PPD line " + lines[i].body;
            return false;
        }
    }
    return true;
}

// What the PPD sends to the printer, for the refusal of a PPD without a
// raster route.
std::string SourcesText(const std::vector<FilterRoute>& routes) {
    if (routes.empty()) {
        return "it has no *cupsFilter lines, so documents go to the printer as PostScript";
    }
    std::string text = "it sends";
    for (std::size_t i = 0; i < routes.size(); ++i) {
        text += (i == 0 ? " " : ", ") + routes[i].source;
    }
    return text + " to the printer and no PWG, Apple or CUPS raster";
}

}  // namespace

std::string QueueDefault(const char* option) {
    return std::string(option) + mirrowen::kQueueDefaultSuffix;
}

std::string PageLoggingDefault() {
    return QueueDefault(mirrowen::kPageLoggingOption) + "=" + mirrowen::kPageLoggingOn;
}

bool IsPrinterRaster(const std::string& type) { return type == kPwgRaster || type == "image/urf"; }

bool RestorePpd(const std::string& ppd, RestoredPpd* out, std::string* error) {
    RestoredPpd result;
    std::vector<PpdLine> kept;
    bool inSection = false;
    for (PpdLine& line : SplitPpdLines(ppd)) {
        if (inSection) {
            if (line.body == kEnd) {
                inSection = false;
            } else if (StartsWith(line.body, kKept)) {
                // sizeof counts the terminating null, hence the -1. The line returns at the place
                // of the section, not where it first stood.
                line.body.erase(0, sizeof kKept - 1);
                kept.push_back(line);
            } else if (line.body == kDefaultSet + PageLoggingDefault()) {
                result.setPageLogging = true;
            }
            // The rest of the section, such as the options and the pre-filter line, is dropped.
            continue;
        }
        if (line.body == kBegin) {
            inSection = true;
            result.wasSetUp = true;
            continue;
        }
        FilterRoute route;
        bool malformed = false;
        // Such a route outside the section was changed in place. Its program goes back to "-", the
        // only one that SetUpPpd replaces.
        if (ReadFilterRoute(line.body, &route, &malformed) && IsDriverlessRaster(route) &&
            route.program == kFilterProgram) {
            line.body = WithProgram(line.body, route, "-");
            result.wasSetUp = true;
        }
        kept.push_back(line);
    }
    // Without the end marker, everything after the begin marker would be lost as part of the
    // section.
    if (inSection) {
        *error = std::string("the PPD's section from \"") + kBegin + "\" has no end";
        return false;
    }
    result.text = JoinPpdLines(kept);
    *out = std::move(result);
    return true;
}

bool SetUpPpd(const std::string& ppd, const QueueDefaults& defaults, FilteredPpd* out,
              std::string* error) {
    RestoredPpd restored;
    if (!RestorePpd(ppd, &restored, error)) {
        return false;
    }
    std::vector<PpdLine> lines = SplitPpdLines(restored.text);
    std::vector<FilterRoute> routes;
    std::vector<std::size_t> at;
    if (!ReadRoutes(lines, &routes, &at, error)) {
        return false;
    }
    FilteredPpd result;
    // Restoring has just dropped the note about page logging from the text, so its result is
    // passed on here.
    result.pageLoggingBefore = restored.setPageLogging;
    bool driverless = false;
    bool driver = false;
    for (const FilterRoute& route : routes) {
        driverless = driverless || IsDriverlessRaster(route);
        // A pre-filter for CUPS raster is not a driver's route. If both kinds of route are
        // present, the driverless one decides below.
        driver = driver || (route.keyword != "*cupsPreFilter" && route.source == kCupsRaster);
    }
    if (!driverless && !driver) {
        *error = "the PPD has no raster route for the filter: " + SourcesText(routes);
        return false;
    }
    const std::string ending = PpdLineEnding(lines);
    std::vector<std::string> section = {kBegin};
    // Lines are only marked in the loop and left out at the end, because the indices in `at` must
    // stay valid.
    std::vector<bool> takenOut(lines.size(), false);
    if (driverless) {
        result.kind = QueueKind::kDriverless;
        long cheapest = -1;
        for (std::size_t r = 0; r < routes.size(); ++r) {
            const FilterRoute& route = routes[r];
            // *cupsFilter and *cupsPreFilter lines stay as they are in a driverless PPD.
            if (route.keyword != "*cupsFilter2") {
                continue;
            }
            PpdLine& line = lines[at[r]];
            // Other *cupsFilter2 routes, PDF for example, would leave cupsd a way to the printer
            // that does not pass the filter. They are stored in the section for RestorePpd.
            if (!IsDriverlessRaster(route)) {
                result.removed.push_back(route.value);
                section.push_back(kKept + line.body);
                takenOut[at[r]] = true;
                continue;
            }
            // RestorePpd always writes "-" back, so replacing any other program would lose its
            // name.
            if (route.program != "-") {
                *error = "the PPD sends " + route.source + " through " + route.program +
                         ", not straight to the printer";
                return false;
            }
            // pdftopdf counts the pages where PWG raster went to the
            // printer as it is: on the cheapest raster route, the one cupsd
            // takes.
            const long cost = std::strtol(route.cost.c_str(), nullptr, 10);
            // -1 means that no route has been seen yet. With image/urf at cost 100 and then
            // image/pwg-raster at 0, the second becomes the cheapest and sets `pdftopdfCounted`;
            // at equal cost the first one stays.
            if (cheapest < 0 || cost < cheapest) {
                cheapest = cost;
                result.pdftopdfCounted = route.source == kPwgRaster;
            }
            line.body = WithProgram(line.body, route, kFilterProgram);
            result.routed.push_back(route.source);
        }
    } else {
        result.kind = QueueKind::kDriver;
        // The driver's own lines are left untouched. The filter is added as a pre-filter inside
        // the section, so dropping the section is enough to undo it.
        section.push_back(std::string("*cupsPreFilter: \"") + kCupsRaster + " 0 " + kFilterProgram +
                          "\"");
        result.routed.push_back(kCupsRaster);
    }
    if (result.pdftopdfCounted) {
        // RestorePpd recognises this exact line and reports it as `setPageLogging`.
        section.push_back(kDefaultSet + PageLoggingDefault());
    }
    for (const std::string& option : OptionLines(defaults)) {
        section.push_back(option);
    }
    section.push_back(kEnd);
    std::vector<PpdLine> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!takenOut[i]) {
            kept.push_back(lines[i]);
        }
    }
    // Without an ending, the last line would run together with the begin marker, which RestorePpd
    // expects on a line of its own. The added ending remains after a restore.
    if (!kept.empty() && kept.back().ending.empty()) {
        kept.back().ending = ending;
    }
    // The section uses the PPD's own line ending and comes last, after all the lines that were
    // kept.
    for (const std::string& body : section) {
        kept.push_back({body, ending});
    }
    result.text = JoinPpdLines(kept);
    *out = std::move(result);
    return true;
}

}  // namespace mirrowen_cli
