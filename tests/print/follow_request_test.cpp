// SPDX-License-Identifier: MIT
// What a job asks for: its options over the PPD's defaults, both
// spellings of the two options, gray jobs, and malformed values named;
// and the defaults read from a PPD as mirrowen printer writes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "follow_request.h"
#include "job_options.h"
#if defined(MIRROWEN_TEST_PPD)
#include <cups/ppd.h>

#include "ppd_defaults.h"
#include "scratch_directory.h"
#include "test_ppd.h"
#endif

namespace mirrowen_filter {
namespace {

using namespace mirrowen;

std::string Option(const char* name, const std::string& value) {
    return std::string(name) + "=" + value + " ";
}

struct RequestCase {
    const char* name;
    std::string options;
    PpdDefaults defaults;
    bool ok;
    FollowMode mode;
    bool hasCct;
    std::int32_t cct;
    std::string cctOption;  // the job option named in warnings
    std::string grayOption;
    std::string errorPart;  // for !ok
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class FollowRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(FollowRequests, TakeTheJobOverThePpdAndNameMalformedValues) {
    const RequestCase& c = GetParam();
    FollowRequest request;
    request.mode = FollowMode::kOff;  // shows whether it was written
    std::string error;
    ASSERT_EQ(ParseFollowRequest(c.options, c.defaults, &request, &error), c.ok) << error;
    if (!c.ok) {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(request.mode, FollowMode::kOff) << "written despite the error";
        return;
    }
    EXPECT_EQ(request.mode, c.mode);
    EXPECT_EQ(request.hasCct, c.hasCct);
    if (c.hasCct) {
        EXPECT_EQ(request.cct, c.cct);
    }
    EXPECT_EQ(request.cctOption, c.cctOption);
    EXPECT_EQ(request.grayOption, c.grayOption);
}

const std::string kManual = Option(kFollowOption, kFollowManual);
const PpdDefaults kNoPpd = {};
const PpdDefaults kManualAt4200 = {kFollowPpdManual, "Custom.4200", "RGB"};

INSTANTIATE_TEST_SUITE_P(
    Table, FollowRequests,
    testing::Values(
        RequestCase{"Nothing", "", kNoPpd, true, FollowMode::kAuto, false, 0, "", "", ""},
        RequestCase{"OtherOptions", "copies=2 media=a4 " + Option(kColorModeOption, "color"),
                    kNoPpd, true, FollowMode::kAuto, false, 0, "", "", ""},
        RequestCase{"Off", Option(kFollowOption, kFollowOff), kNoPpd, true, FollowMode::kOff, false,
                    0, "", "", ""},
        RequestCase{"ManualWithSetting", kManual + Option(kCctOption, "6500"), kNoPpd, true,
                    FollowMode::kManual, true, 6500, std::string(kCctOption) + "=6500", "", ""},
        RequestCase{"QuotedExtremes", kManual + Option(kCctOption, "'-2147483648'"), kNoPpd, true,
                    FollowMode::kManual, true, INT32_MIN, std::string(kCctOption) + "=-2147483648",
                    "", ""},
        // The last of an option given twice counts, as cupsParseOptions reads it.
        RequestCase{"GivenTwice", Option(kFollowOption, kFollowOff) + kManual, kNoPpd, true,
                    FollowMode::kManual, false, 0, "", "", ""},
        // The PPD's defaults where the job gives nothing.
        RequestCase{"PpdDefaults", "", kManualAt4200, true, FollowMode::kManual, true, 4200, "", "",
                    ""},
        // The dialog's choices over the PPD's defaults, in any case.
        RequestCase{"DialogChoices",
                    Option(kFollowPpdOption, "manual") + Option(kSettingPpdOption, "3000"),
                    PpdDefaults{kFollowPpdOff, "5000", ""}, true, FollowMode::kManual, true, 3000,
                    std::string(kSettingPpdOption) + "=3000", "", ""},
        RequestCase{"DialogCustomSetting", Option(kSettingPpdOption, "custom.-25"), kManualAt4200,
                    true, FollowMode::kManual, true, -25,
                    std::string(kSettingPpdOption) + "=custom.-25", "", ""},
        // Where a job names both spellings, mirrowen-* wins.
        RequestCase{"BothSpellings",
                    Option(kFollowPpdOption, kFollowPpdOff) + kManual +
                        Option(kSettingPpdOption, "Custom.3000") + Option(kCctOption, "6000"),
                    kNoPpd, true, FollowMode::kManual, true, 6000,
                    std::string(kCctOption) + "=6000", "", ""},
        // Jobs that print gray.
        RequestCase{"Monochrome", Option(kColorModeOption, "monochrome"), kNoPpd, true,
                    FollowMode::kAuto, false, 0, "", std::string(kColorModeOption) + "=monochrome",
                    ""},
        RequestCase{"ProcessMonochrome", Option(kColorModeOption, "process-monochrome"), kNoPpd,
                    true, FollowMode::kAuto, false, 0, "",
                    std::string(kColorModeOption) + "=process-monochrome", ""},
        RequestCase{"GrayColourModelByJob", Option(kColorModelOption, "CMYGray"), kManualAt4200,
                    true, FollowMode::kManual, true, 4200, "",
                    std::string(kColorModelOption) + "=CMYGray", ""},
        RequestCase{"GrayColourModelByPpd", "", PpdDefaults{"", "", "KGray"}, true,
                    FollowMode::kAuto, false, 0, "", std::string(kColorModelOption) + "=KGray", ""},
        RequestCase{"ColourModelOfTheJobOverThePpd", Option(kColorModelOption, "RGB"),
                    PpdDefaults{"", "", "KGray"}, true, FollowMode::kAuto, false, 0, "", "", ""},
        // Malformed values, each named.
        RequestCase{"MalformedSetting", Option(kCctOption, "abc"), kNoPpd, false, FollowMode::kAuto,
                    false, 0, "", "", std::string(kCctOption) + "=abc is not"},
        RequestCase{"EmptySetting", Option(kCctOption, ""), kNoPpd, false, FollowMode::kAuto, false,
                    0, "", "", std::string(kCctOption) + "= is not"},
        RequestCase{"SettingWithUnit", Option(kCctOption, "5000K"), kNoPpd, false,
                    FollowMode::kAuto, false, 0, "", "", "5000K"},
        RequestCase{"SettingWithPlus", Option(kCctOption, "+5000"), kNoPpd, false,
                    FollowMode::kAuto, false, 0, "", "", "+5000"},
        RequestCase{"SettingOutOfRange", Option(kCctOption, "2147483648"), kNoPpd, false,
                    FollowMode::kAuto, false, 0, "", "", "2147483648"},
        RequestCase{"SettingInHex", Option(kCctOption, "0x10"), kNoPpd, false, FollowMode::kAuto,
                    false, 0, "", "", "0x10"},
        RequestCase{"ModeInCapitals", Option(kFollowOption, "Auto"), kNoPpd, false,
                    FollowMode::kAuto, false, 0, "", "",
                    std::string(kFollowOption) + "=Auto is not off, auto or manual"},
        RequestCase{"ModeWithoutValue", kFollowOption, kNoPpd, false, FollowMode::kAuto, false, 0,
                    "", "", std::string(kFollowOption) + "="},
        RequestCase{"DialogModeUnknown", Option(kFollowPpdOption, "Sometimes"), kNoPpd, false,
                    FollowMode::kAuto, false, 0, "", "",
                    std::string(kFollowPpdOption) + "=Sometimes is not Auto, Manual or Off"},
        RequestCase{"DialogSettingUnknown", Option(kSettingPpdOption, "Warm"), kNoPpd, false,
                    FollowMode::kAuto, false, 0, "", "",
                    std::string(kSettingPpdOption) + "=Warm is not N or Custom.N"},
        // A malformed PPD default is no error of the job (UnusableDefaults);
        // the setting counts in manual mode alone.
        RequestCase{"PpdDefaultMalformed", "", PpdDefaults{"", "Custom.x", ""}, true,
                    FollowMode::kAuto, false, 0, "", "", ""}),
    [](const testing::TestParamInfo<RequestCase>& p) { return std::string(p.param.name); });

// PPD defaults that the job would follow but the filter cannot use: named
// with their PPD line, never taken in part (a number outside 32 bits
// wrapped, one that is no number read as 0). Those the job does not follow
// are not judged.
TEST(FollowRequests, NameTheQueueDefaultsThatCannotBeUsed) {
    const std::string range = "a whole number from -2147483648 to 2147483647";
    const std::string settingLine = std::string("the PPD's line *Default") + kSettingPpdOption;
    struct Case {
        std::string options;
        PpdDefaults defaults;
        std::string unusable;  // "": none
    };
    const Case cases[] = {
        {"", {kFollowPpdManual, "Custom.99999999999", ""},
         settingLine + ": Custom.99999999999 is not N or Custom.N, N " + range},
        {"", {kFollowPpdManual, "Custom.abc", ""},
         settingLine + ": Custom.abc is not N or Custom.N, N " + range},
        {"", {kFollowPpdManual, "Custom.-2147483649", ""},
         settingLine + ": Custom.-2147483649 is not"},
        {"", {kFollowPpdManual, "Custom.", ""}, settingLine + ": Custom. is not"},
        // A text that libcups may have cut.
        {"", {kFollowPpdManual, "Custom.123456789012345678901234567890123...", ""},
         settingLine + ": Custom.123456789012345678901234567890123... is not"},
        {"", {"Sometimes", "Custom.abc", ""},
         std::string("the PPD's line *Default") + kFollowPpdOption +
             ": Sometimes is not Auto, Manual or Off"},
        {Option(kFollowOption, kFollowManual), {"", "Warm\nSTATE: x", ""},
         settingLine + ": Warm\\nSTATE: x is not"},
        // Not followed: the job gives its own, or the mode is not manual.
        {Option(kFollowOption, kFollowOff), {"Sometimes", "", ""}, ""},
        {Option(kFollowPpdOption, "Manual") + Option(kCctOption, "3000"),
         {"Sometimes", "Custom.abc", ""},
         ""},
        {Option(kSettingPpdOption, "Custom.3000"), {kFollowPpdManual, "Custom.abc", ""}, ""},
        {"", {kFollowPpdAuto, "Custom.abc", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaults.follow + " " + c.defaults.setting + " " + c.options);
        FollowRequest request;
        std::string error;
        ASSERT_TRUE(ParseFollowRequest(c.options, c.defaults, &request, &error)) << error;
        if (c.unusable.empty()) {
            EXPECT_EQ(request.unusableDefault, "");
        } else {
            EXPECT_EQ(request.unusableDefault.rfind(c.unusable, 0), 0u) << request.unusableDefault;
            EXPECT_FALSE(request.hasCct);
        }
    }
}

#if defined(MIRROWEN_TEST_PPD)
// The marked defaults of a PPD that mirrowen printer set up, a custom
// setting included.
TEST(PpdDefaultsOfTheQueue, AreTheOnesMirrowenPrinterWrote) {
    mirrowen_test::ScratchDirectory scratch;
    const std::string path = scratch.File("queue.ppd");
    struct Case {
        mirrowen_cli::QueueDefaults defaults;
        const char* colorModel;
        PpdDefaults expected;
    };
    for (const Case& c :
         {Case{{kFollowAuto, false, 0}, "RGB", {kFollowPpdAuto, "5000", "RGB"}},
          Case{{kFollowManual, true, 4200}, "KGray", {kFollowPpdManual, "Custom.4200", "KGray"}},
          Case{{kFollowOff, false, 0}, "RGB", {kFollowPpdOff, "5000", "RGB"}}}) {
        const std::string ppd = mirrowen_test::DriverPpd(c.defaults, c.colorModel);
        mirrowen_test::WriteBytes(path, mirrowen_test::Bytes(ppd.begin(), ppd.end()));
        PpdDefaults defaults;
        std::string error;
        ASSERT_TRUE(ReadPpdDefaults(path, &defaults, &error)) << error;
        EXPECT_EQ(defaults.follow, c.expected.follow);
        EXPECT_EQ(defaults.setting, c.expected.setting);
        EXPECT_EQ(defaults.colorModel, c.expected.colorModel);
    }
    PpdDefaults defaults;
    std::string error;
    EXPECT_FALSE(ReadPpdDefaults(scratch.File("missing.ppd"), &defaults, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadPpdDefaults(scratch.Path(), &defaults, &error));
    EXPECT_EQ(error, "it is not a regular file");
}

// The setting's default as its *Default line gives it, not as libcups
// reads a custom value (which wraps 99999999999 to 1215752191 and reads
// abc as 0); a text as long as libcups keeps is marked as possibly cut.
TEST(PpdDefaultsOfTheQueue, AreTheTextOfTheirDefaultLines) {
    mirrowen_test::ScratchDirectory scratch;
    const std::string path = scratch.File("queue.ppd");
    const std::string line = std::string("*Default") + kSettingPpdOption + ": Custom.4200\n";
    const std::string written = mirrowen_test::DriverPpd({kFollowManual, true, 4200}, "RGB");
    const std::string longest = "Custom.123456789012345678901234567890123456789";
    for (const std::string& value : {std::string("Custom.99999999999"), std::string("Custom.abc"),
                                     std::string("custom.-5"), longest}) {
        std::string ppd = written;
        const std::size_t at = ppd.find(line);
        ASSERT_NE(at, std::string::npos);
        ppd.replace(at, line.size(), std::string("*Default") + kSettingPpdOption + ": " + value +
                                         "\n");
        mirrowen_test::WriteBytes(path, mirrowen_test::Bytes(ppd.begin(), ppd.end()));
        PpdDefaults defaults;
        std::string error;
        ASSERT_TRUE(ReadPpdDefaults(path, &defaults, &error)) << error;
        EXPECT_EQ(defaults.follow, kFollowPpdManual);
        EXPECT_EQ(defaults.setting,
                  value == longest ? value.substr(0, PPD_MAX_NAME - 1) + "..." : value);
    }
}
#endif

}  // namespace
}  // namespace mirrowen_filter
