// SPDX-License-Identifier: MIT
#include "cli/printer/ppd_routes.h"

#include <sstream>

namespace mirrowen_cli {

namespace {

const char kFilterKeyword[] = "*cupsFilter2:";

// The fields of a *cupsFilter2 value: "source destination cost program".
struct Route {
    std::string source;
    std::string destination;
    std::string cost;
    std::string program;
};

// The value between the quotes after the keyword, and its four fields (the
// program is the rest after the cost).
bool ReadRoute(const std::string& line, std::string* value, Route* route) {
    const std::size_t open = line.find('"', sizeof kFilterKeyword - 1);
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos ||
        line.find_first_not_of(" \t", sizeof kFilterKeyword - 1) != open) {
        return false;
    }
    *value = line.substr(open + 1, close - open - 1);
    std::istringstream fields(*value);
    if (!(fields >> route->source >> route->destination >> route->cost)) {
        return false;
    }
    std::getline(fields >> std::ws, route->program);
    return !route->program.empty();
}

bool IsRaster(const std::string& type) { return type == "image/pwg-raster" || type == "image/urf"; }

}  // namespace

bool RouteRasterThroughFilter(const std::string& ppd, const std::string& filter, RoutedPpd* out,
                              std::string* error) {
    RoutedPpd result;
    std::size_t start = 0;
    while (start < ppd.size()) {
        std::size_t end = ppd.find('\n', start);
        end = end == std::string::npos ? ppd.size() : end + 1;
        std::string line = ppd.substr(start, end - start);
        start = end;
        if (line.compare(0, sizeof kFilterKeyword - 1, kFilterKeyword) != 0) {
            result.text += line;
            continue;
        }
        std::string body = line;
        std::string ending;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) {
            ending.insert(ending.begin(), body.back());
            body.pop_back();
        }
        std::string value;
        Route route;
        if (!ReadRoute(body, &value, &route)) {
            *error = "cannot read the PPD line " + body;
            return false;
        }
        if (!IsRaster(route.source) || route.destination != route.source) {
            result.removed.push_back(value);
            continue;
        }
        if (route.program != "-" && route.program != filter) {
            *error = "the PPD sends " + route.source + " through " + route.program +
                     ", not straight to the printer";
            return false;
        }
        result.text += std::string(kFilterKeyword) + " \"" + route.source + " " +
                       route.destination + " " + route.cost + " " + filter + "\"" + ending;
        result.routed.push_back(route.source);
    }
    if (result.routed.empty()) {
        *error = "the PPD has no route that sends image/pwg-raster or image/urf to the printer";
        return false;
    }
    *out = std::move(result);
    return true;
}

}  // namespace mirrowen_cli
