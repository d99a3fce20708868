// SPDX-License-Identifier: MIT
// Setting up a queue's PPD for the filter and restoring it: the raster
// routes of driverless PPDs, the pre-filter of driver PPDs, the options for
// print dialogs, the routes taken out and given back, the PPDs refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cli/printer/ppd_lines.h"
#include "cli/printer/ppd_routes.h"
#include "job_options.h"

namespace mirrowen_cli {
namespace {

// A PPD's head; `routes` stands for its filter lines.
std::string Ppd(const std::string& routes, const std::string& end = "\n") {
    // The routes go in verbatim and must bring their own line endings; `end` is put only behind
    // the fixed lines. A CR LF case therefore has to write \r\n in its routes and pass it as `end`
    // too.
    return "*PPD-Adobe: \"4.3\"" + end + "*FormatVersion: \"4.3\"" + end + "*cupsLanguages: \"C\"" +
           end + routes + "*OpenUI *PageSize: PickOne" + end + "*DefaultPageSize: Letter" + end;
}

// The filter lines of a PPD, sorted.
std::vector<std::string> FilterLines(const std::string& ppd) {
    // ReadFilterRoute's answer alone decides what is collected, so the result holds whatever the
    // code under test takes for a filter line. The body comes without its line ending: the CR LF
    // row expects lines with no \r in them.
    std::vector<std::string> lines;
    for (const PpdLine& line : SplitPpdLines(ppd)) {
        FilterRoute route;
        bool malformed = false;
        if (ReadFilterRoute(line.body, &route, &malformed)) {
            lines.push_back(line.body);
        }
    }
    // Sorting makes two PPDs comparable although a restore puts taken-out lines at the end.
    // Repeated lines are kept, so a route written twice still shows as a difference.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The search goes on one byte behind each hit, so overlapping hits count as well: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// With the flag false, the 0 behind it is not taken as a setting: the options test below expects
// the default 5000 for these defaults, not Custom.0.
const QueueDefaults kAuto = {mirrowen::kFollowAuto, false, 0};

// One PPD and what setting it up must give. The same row also drives the second set-up and the
// restore, so a new row needs no expected text for those.
struct SetUpCase {
    const char* name;
    std::string ppd;
    QueueKind kind;
    std::vector<std::string> filterLines;  // after the set-up, sorted
    // Source types only, without destination, cost or program. The comparison is not sorted, so
    // the order counts.
    std::vector<std::string> routed;
    // The values between the quotes, without the keyword, in the order the PPD had them: the JPEG
    // line comes before the PDF line in the first row.
    std::vector<std::string> removed;
    // Checked three times: as the first set-up's own answer, as pageLoggingBefore when setting up
    // again, and as setPageLogging when restoring.
    bool pdftopdfCounted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetUpCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.name; }

class PpdSetUp : public testing::TestWithParam<SetUpCase> {};

// Follows one PPD through four calls, each fed with the text of the one before: set up, set up
// again, restore, restore again. The ASSERTs end the test where a call fails, since the later
// checks would read results that were never filled.
TEST_P(PpdSetUp, SendsRasterThroughTheFilterAndRestoresAsItWas) {
    const SetUpCase& c = GetParam();
    FilteredPpd filtered;
    std::string error;
    ASSERT_TRUE(SetUpPpd(c.ppd, kAuto, &filtered, &error)) << error;
    EXPECT_EQ(filtered.kind, c.kind);
    EXPECT_EQ(FilterLines(filtered.text), c.filterLines);
    EXPECT_EQ(filtered.routed, c.routed);
    EXPECT_EQ(filtered.removed, c.removed);
    EXPECT_EQ(filtered.pdftopdfCounted, c.pdftopdfCounted);
    // Looking for the opening line and not just the option's name keeps the option's default and
    // choice lines out of the count.
    EXPECT_EQ(Count(filtered.text, "*OpenUI *" + std::string(mirrowen::kFollowPpdOption)), 1u);
    EXPECT_EQ(Count(filtered.text, "*OpenUI *" + std::string(mirrowen::kSettingPpdOption)), 1u);
    // Setting up again changes nothing.
    FilteredPpd again;
    // The input now has its raster route through the filter already. The call must still report
    // the lines removed the first time, although they are no longer active routes in this text.
    ASSERT_TRUE(SetUpPpd(filtered.text, kAuto, &again, &error)) << error;
    EXPECT_EQ(again.text, filtered.text);
    EXPECT_EQ(again.removed, c.removed);
    EXPECT_EQ(again.pageLoggingBefore, c.pdftopdfCounted);
    // Restoring gives back every line (the ones taken out at the end).
    RestoredPpd restored;
    // The text is the only thing handed over, so whatever a restore needs, the removed lines and
    // the page logging answer included, has to be stored in the PPD itself.
    ASSERT_TRUE(RestorePpd(filtered.text, &restored, &error)) << error;
    EXPECT_TRUE(restored.wasSetUp);
    EXPECT_EQ(restored.setPageLogging, c.pdftopdfCounted);
    EXPECT_EQ(FilterLines(restored.text), FilterLines(c.ppd));
    // The comparison above sees filter lines only. The total also catches other lines lost or left
    // behind, such as an option group; it does not check where lines stand.
    EXPECT_EQ(SplitPpdLines(restored.text).size(), SplitPpdLines(c.ppd).size());
    // The search is case-sensitive, so it does not look for the program name mirrowen in a route;
    // the comparison of the filter lines covers that.
    EXPECT_EQ(restored.text.find("Mirrowen"), std::string::npos);
    RestoredPpd twice;
    // A PPD with no set-up in it is no error for a restore: the call succeeds, says so in wasSetUp
    // and hands the text back unchanged.
    ASSERT_TRUE(RestorePpd(restored.text, &twice, &error));
    EXPECT_FALSE(twice.wasSetUp);
    EXPECT_EQ(twice.text, restored.text);
}

// In the driverless rows the raster line stays and just its program changes: "image/urf image/urf
// 100 -" becomes "image/urf image/urf 100 mirrowen", cost and spacing kept. In the driver rows the
// driver's lines stay as they are and a *cupsPreFilter line of cost 0 is added. A PWG route alone
// does not make pdftopdfCounted true: it is false where image/urf at 90 stands beside PWG raster
// at 100, and true where the other route is PCLm at 300.
INSTANTIATE_TEST_SUITE_P(
    Table, PpdSetUp,
    testing::Values(
        // cupsd's PPD for an IPP Everywhere printer that takes JPEG, PDF and
        // Apple raster.
        SetUpCase{"JpegPdfAndAppleRaster",
                  Ppd("*cupsFilter2: \"image/jpeg image/jpeg 0 -\"\n"
                      "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 10 -\"\n"
                      "*cupsFilter2: \"image/urf image/urf 100 -\"\n"),
                  QueueKind::kDriverless,
                  {"*cupsFilter2: \"image/urf image/urf 100 mirrowen\""},
                  {"image/urf"},
                  {"image/jpeg image/jpeg 0 -", "application/vnd.cups-pdf application/pdf 10 -"},
                  false},
        SetUpCase{"BothRasterFormsWithCrLf",
                  Ppd("*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 -\"\r\n"
                      "*cupsFilter2:  \"image/urf image/urf 90 -\"\r\n",
                      "\r\n"),
                  QueueKind::kDriverless,
                  {"*cupsFilter2:  \"image/urf image/urf 90 mirrowen\"",
                   "*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 mirrowen\""},
                  {"image/pwg-raster", "image/urf"},
                  {},
                  false},
        // pdftopdf counted the pages of PWG raster sent straight to the printer.
        SetUpCase{"PwgRasterAndRasterToPclm",
                  Ppd("*cupsFilter2: \"image/pwg-raster application/PCLm 300 rastertopclm\"\n"
                      "*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 -\"\n"),
                  QueueKind::kDriverless,
                  {"*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 mirrowen\""},
                  {"image/pwg-raster"},
                  {"image/pwg-raster application/PCLm 300 rastertopclm"},
                  true},
        // A driver's PPD (Gutenprint's lines, tab and all): the pre-filter.
        SetUpCase{"GutenprintDriver",
                  Ppd("*cupsFilter:\t\"application/vnd.cups-command 33 commandtoepson\"\n"
                      "*cupsFilter:\t\"application/vnd.cups-raster 100 rastertogutenprint.5.3\"\n"),
                  QueueKind::kDriver,
                  {"*cupsFilter:\t\"application/vnd.cups-command 33 commandtoepson\"",
                   "*cupsFilter:\t\"application/vnd.cups-raster 100 rastertogutenprint.5.3\"",
                   "*cupsPreFilter: \"application/vnd.cups-raster 0 mirrowen\""},
                  {"application/vnd.cups-raster"},
                  {},
                  false},
        SetUpCase{"HpcupsDriverWithoutALastLineEnding",
                  [] {
                      // The lambda is called on the spot to build the row's text. Ppd() ends in a
                      // line feed; dropping it leaves "Letter" as the last bytes, so a line
                      // appended without an ending first would run into the *DefaultPageSize
                      // value. The restored text must still split into as many lines as this one.
                      std::string text =
                          Ppd("*cupsFilter: \"application/vnd.cups-raster 0 hpcups\"\n");
                      text.pop_back();
                      return text;
                  }(),
                  QueueKind::kDriver,
                  {"*cupsFilter: \"application/vnd.cups-raster 0 hpcups\"",
                   "*cupsPreFilter: \"application/vnd.cups-raster 0 mirrowen\""},
                  {"application/vnd.cups-raster"},
                  {},
                  false}),
    [](const testing::TestParamInfo<SetUpCase>& p) { return std::string(p.param.name); });

// A PPD that must be refused, with a piece of the message that tells this refusal from the others.
struct RefusalCase {
    const char* name;
    std::string ppd;
    const char* errorPart;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PpdRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(PpdRefusals, NameWhyBeforeAnythingIsChanged) {
    const RefusalCase& c = GetParam();
    FilteredPpd filtered;
    std::string error;
    EXPECT_FALSE(SetUpPpd(c.ppd, kAuto, &filtered, &error));
    // Just a part is looked for, so the rest of the message may change. If the set-up wrongly
    // succeeds and leaves the error empty, this check fails too.
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
}

// UnreadableLine has no quotes around its value, and MissingProgram has three fields where four
// are needed: source, destination, cost and program. SectionWithoutEnd holds a driver line that is
// accepted in the table above, so the opening marker without its end is what gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PpdRefusals,
    testing::Values(
        RefusalCase{"PdfOnly",
                    Ppd("*cupsFilter2: \"application/vnd.cups-pdf application/pdf 10 -\"\n"),
                    "no raster route for the filter: it sends application/vnd.cups-pdf"},
        RefusalCase{"PostScriptOnly", Ppd(""), "no *cupsFilter lines, so documents go"},
        RefusalCase{"RasterThroughAnotherProgram",
                    Ppd("*cupsFilter2: \"image/urf image/urf 100 urfclean\"\n"),
                    "sends image/urf through urfclean"},
        RefusalCase{"UnreadableLine", Ppd("*cupsFilter2: image/urf image/urf 100 -\n"),
                    "cannot read the PPD line *cupsFilter2: image/urf"},
        RefusalCase{"MissingProgram", Ppd("*cupsFilter2: \"image/urf image/urf 100\"\n"),
                    "cannot read the PPD line"},
        RefusalCase{"SectionWithoutEnd",
                    Ppd("*cupsFilter: \"application/vnd.cups-raster 0 hpcups\"\n"
                        "*% mirrowen printer: begin\n"),
                    "has no end"}),
    [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

// The queue defaults become the options' defaults; a setting that is no
// named one is a custom default.
TEST(PpdOptions, TheQueueDefaultsAreTheirDefaults) {
    const std::string driver = Ppd("*cupsFilter: \"application/vnd.cups-raster 0 hpcups\"\n");
    struct Case {
        QueueDefaults defaults;
        const char* follow;
        const char* setting;
    };
    // 3000 is among the named settings and is written plainly; 3100 and -7 are not, so they become
    // Custom.3100 and Custom.-7. Auto and Off carry no setting of their own, and the option then
    // stands at 5000.
    for (const Case& c :
         {Case{kAuto, "Auto", "5000"}, Case{{mirrowen::kFollowOff, false, 0}, "Off", "5000"},
          Case{{mirrowen::kFollowManual, true, 3000}, "Manual", "3000"},
          Case{{mirrowen::kFollowManual, true, 3100}, "Manual", "Custom.3100"},
          Case{{mirrowen::kFollowManual, true, -7}, "Manual", "Custom.-7"}}) {
        FilteredPpd filtered;
        std::string error;
        ASSERT_TRUE(SetUpPpd(driver, c.defaults, &filtered, &error)) << error;
        // The line feed closes the searched text, so the whole value has to match: a default that
        // merely begins with the expected one would not pass.
        EXPECT_NE(filtered.text.find("*Default" + std::string(mirrowen::kFollowPpdOption) + ": " +
                                     c.follow + "\n"),
                  std::string::npos);
        EXPECT_NE(filtered.text.find("*Default" + std::string(mirrowen::kSettingPpdOption) + ": " +
                                     c.setting + "\n"),
                  std::string::npos)
            << filtered.text;
    }
    FilteredPpd filtered;
    std::string error;
    ASSERT_TRUE(SetUpPpd(driver, kAuto, &filtered, &error));
    // Each named setting with its model temperature in kelvin.
    const std::string setting = mirrowen::kSettingPpdOption;
    // In a PPD the part before the slash is the choice's keyword and the part behind it is the
    // text a dialog shows, so jobs carry 5000 and users read the temperature.
    EXPECT_NE(filtered.text.find("*" + setting + " 5000/5000 (6744 K): \"\""), std::string::npos)
        << filtered.text;
    // The custom parameter is the first one and a whole number. The search ends at its type, so
    // limits written behind it are not checked here.
    EXPECT_NE(filtered.text.find("*ParamCustom" + setting + " Value/Setting: 1 int"),
              std::string::npos);
}

// A PPD set up by the earlier command (its raster lines through the
// filter, no section) is restored and set up again as well.
TEST(PpdRestore, TakesBackAnEarlierSetUpWithoutASection) {
    // With no section to read from, the program name in the route is the one sign of a set-up.
    const std::string earlier =
        Ppd("*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 mirrowen\"\n");
    RestoredPpd restored;
    std::string error;
    ASSERT_TRUE(RestorePpd(earlier, &restored, &error));
    EXPECT_TRUE(restored.wasSetUp);
    // The whole text is compared: the route gets its "-" back in its old place, and nothing is
    // added at the end.
    EXPECT_EQ(restored.text, Ppd("*cupsFilter2: \"image/pwg-raster image/pwg-raster 100 -\"\n"));
}

}  // namespace
}  // namespace mirrowen_cli
