// SPDX-License-Identifier: MIT
// The filter routes of a queue's PPD: which *cupsFilter2 lines carry raster
// to the printer, and the same PPD with that raster sent through a filter.
#ifndef MIRROWEN_CLI_PRINTER_PPD_ROUTES_H
#define MIRROWEN_CLI_PRINTER_PPD_ROUTES_H

#include <string>
#include <vector>

namespace mirrowen_cli {

struct RoutedPpd {
    std::string text;                 // the PPD with its routes changed
    std::vector<std::string> routed;  // "image/pwg-raster" ... now through the filter
    std::vector<std::string> removed;  // the *cupsFilter2 values taken out
};

// Each *cupsFilter2 line from image/pwg-raster or image/urf to the same type,
// sent straight to the printer ("-") or already through `filter`, is sent
// through `filter`; every other *cupsFilter2 line (documents sent straight
// to the printer, raster turned into another format) is removed, since its
// pages would skip the filter. Everything else is kept as it is. Returns
// false with `*error` when a *cupsFilter2 line cannot be read, when a raster
// route runs through another program, or when no raster route is left.
bool RouteRasterThroughFilter(const std::string& ppd, const std::string& filter, RoutedPpd* out,
                              std::string* error);

}  // namespace mirrowen_cli

#endif
