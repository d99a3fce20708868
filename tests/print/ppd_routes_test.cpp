// SPDX-License-Identifier: MIT
// Routing a queue's PPD through the filter: the raster lines changed, the
// routes that would skip the filter removed, everything else kept.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/printer/ppd_routes.h"

namespace mirrowen_cli {
namespace {

// The head of the PPD that cupsd writes for an IPP Everywhere printer that
// takes JPEG, PDF and Apple raster; `routes` stands for its filter lines.
std::string EverywherePpd(const std::string& routes, const std::string& end = "\n") {
    return "*PPD-Adobe: \"4.3\"" + end + "*FormatVersion: \"4.3\"" + end +
           "*cupsLanguages: \"C\"" + end + routes + "*OpenUI *PageSize: PickOne" + end +
           "*DefaultPageSize: Letter" + end;
}

struct RouteCase {
    const char* name;
    std::string ppd;
    bool ok;
    std::string routedPpd;              // when ok
    std::vector<std::string> routed;    // when ok
    std::vector<std::string> removed;   // when ok
    const char* errorPart;              // when !ok
};

// Test names show the case, not its bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class PpdRoutes : public testing::TestWithParam<RouteCase> {};

TEST_P(PpdRoutes, SendRasterThroughTheFilterAndNothingPastIt) {
    const RouteCase& c = GetParam();
    RoutedPpd routed;
    std::string error;
    ASSERT_EQ(RouteRasterThroughFilter(c.ppd, "mirrowen", &routed, &error), c.ok) << error;
    if (c.ok) {
        EXPECT_EQ(routed.text, c.routedPpd);
        EXPECT_EQ(routed.routed, c.routed);
        EXPECT_EQ(routed.removed, c.removed);
    } else {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PpdRoutes,
    testing::Values(
        RouteCase{"JpegPdfAndAppleRaster",
                  EverywherePpd("*cupsFilter2: \"image/jpeg image/jpeg 0 -\"\n"
                                "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 10 -\"\n"
                                "*cupsFilter2: \"image/urf image/urf 100 -\"\n"),
                  true, EverywherePpd("*cupsFilter2: \"image/urf image/urf 100 mirrowen\"\n"),
                  {"image/urf"},
                  {"image/jpeg image/jpeg 0 -", "application/vnd.cups-pdf application/pdf 10 -"},
                  ""},
        RouteCase{"BothRasterFormsWithCrLf",
                  EverywherePpd("*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 -\"\r\n"
                                "*cupsFilter2:  \"image/urf image/urf 90 -\"\r\n",
                                "\r\n"),
                  true,
                  EverywherePpd("*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 mirrowen\"\r\n"
                                "*cupsFilter2: \"image/urf image/urf 90 mirrowen\"\r\n",
                                "\r\n"),
                  {"image/pwg-raster", "image/urf"}, {}, ""},
        // Routing again changes nothing.
        RouteCase{"AlreadyRouted",
                  EverywherePpd("*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 mirrowen\"\n"),
                  true,
                  EverywherePpd("*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 mirrowen\"\n"),
                  {"image/pwg-raster"}, {}, ""},
        // Raster turned into another format would skip the filter.
        RouteCase{"RasterToPclmRemoved",
                  EverywherePpd("*cupsFilter2: \"image/pwg-raster application/PCLm 300 rastertopclm\"\n"
                                "*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 -\"\n"),
                  true,
                  EverywherePpd("*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 mirrowen\"\n"),
                  {"image/pwg-raster"}, {"image/pwg-raster application/PCLm 300 rastertopclm"}, ""},
        RouteCase{"NoRasterRoute",
                  EverywherePpd("*cupsFilter2: \"application/vnd.cups-pdf application/pdf 10 -\"\n"),
                  false, "", {}, {}, "no route that sends image/pwg-raster or image/urf"},
        RouteCase{"NoFilterLines", EverywherePpd(""), false, "", {}, {}, "no route"},
        RouteCase{"RasterThroughAnotherProgram",
                  EverywherePpd("*cupsFilter2: \"image/urf image/urf 100 urfclean\"\n"), false, "",
                  {}, {}, "sends image/urf through urfclean"},
        RouteCase{"UnreadableLine", EverywherePpd("*cupsFilter2: image/urf image/urf 100 -\n"),
                  false, "", {}, {}, "cannot read the PPD line *cupsFilter2: image/urf"},
        RouteCase{"MissingProgram",
                  EverywherePpd("*cupsFilter2: \"image/urf image/urf 100\"\n"), false, "", {}, {},
                  "cannot read the PPD line"}),
    [](const testing::TestParamInfo<RouteCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace mirrowen_cli
