// SPDX-License-Identifier: MIT
// The filter's command line, the job options it follows and the output
// form it picks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "filter_arguments.h"

namespace mirrowen_filter {
namespace {

struct OptionsCase {
    const char* options;
    bool ok;
    FollowMode mode;
    bool hasCct;
    std::int32_t cct;
    const char* errorPart;  // for !ok: a part of the error text
};

// Test names show the case, not its bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.options; }

class FollowOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(FollowOptions, GiveTheRequestOrNameTheOption) {
    const OptionsCase& c = GetParam();
    FollowRequest request;
    request.mode = FollowMode::kOff;  // shows whether it was written
    std::string error;
    ASSERT_EQ(ParseFollowRequest(c.options, &request, &error), c.ok) << c.options << ": " << error;
    if (c.ok) {
        EXPECT_EQ(request.mode, c.mode);
        EXPECT_EQ(request.hasCct, c.hasCct);
        EXPECT_EQ(request.cct, c.cct);
    } else {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(request.mode, FollowMode::kOff) << "written despite the error";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FollowOptions,
    testing::Values(
        OptionsCase{"", true, FollowMode::kAuto, false, 0, ""},
        OptionsCase{"copies=2 media=a4 print-color-mode=color", true, FollowMode::kAuto, false, 0, ""},
        OptionsCase{"mirrowen-color-follow=auto", true, FollowMode::kAuto, false, 0, ""},
        OptionsCase{"mirrowen-color-follow=off", true, FollowMode::kOff, false, 0, ""},
        OptionsCase{"mirrowen-color-follow=manual mirrowen-cct=6500", true, FollowMode::kManual,
                    true, 6500, ""},
        OptionsCase{"mirrowen-cct=-12 mirrowen-color-follow=manual", true, FollowMode::kManual,
                    true, -12, ""},
        OptionsCase{"mirrowen-color-follow='manual' mirrowen-cct=\"2147483647\"", true,
                    FollowMode::kManual, true, 2147483647, ""},
        OptionsCase{"mirrowen-cct=-2147483648", true, FollowMode::kAuto, true, INT32_MIN, ""},
        // The last of an option given twice counts, as cupsParseOptions reads it.
        OptionsCase{"mirrowen-color-follow=off mirrowen-color-follow=manual", true,
                    FollowMode::kManual, false, 0, ""},
        OptionsCase{"mirrowen-cct=abc", false, FollowMode::kAuto, false, 0, "mirrowen-cct=abc"},
        OptionsCase{"mirrowen-cct=", false, FollowMode::kAuto, false, 0, "mirrowen-cct="},
        OptionsCase{"mirrowen-cct=5000K", false, FollowMode::kAuto, false, 0, "mirrowen-cct=5000K"},
        OptionsCase{"mirrowen-cct=+5000", false, FollowMode::kAuto, false, 0, "mirrowen-cct=+5000"},
        OptionsCase{"mirrowen-cct='50 00'", false, FollowMode::kAuto, false, 0, "mirrowen-cct="},
        OptionsCase{"mirrowen-cct=2147483648", false, FollowMode::kAuto, false, 0, "2147483648"},
        OptionsCase{"mirrowen-cct=0x10", false, FollowMode::kAuto, false, 0, "0x10"},
        OptionsCase{"mirrowen-color-follow=Auto", false, FollowMode::kAuto, false, 0,
                    "mirrowen-color-follow=Auto"},
        OptionsCase{"mirrowen-color-follow", false, FollowMode::kAuto, false, 0,
                    "mirrowen-color-follow="},
        OptionsCase{"mirrowen-color-follow=on", false, FollowMode::kAuto, false, 0,
                    "mirrowen-color-follow=on"}));

TEST(FilterCommandLine, TakesSixOrSevenArguments) {
    const char* six[] = {"mirrowen", "12", "alice", "title", "1", "copies=1"};
    FilterCommandLine line;
    ASSERT_TRUE(ParseFilterCommandLine(6, six, &line));
    EXPECT_EQ(line.options, "copies=1");
    EXPECT_EQ(line.inputPath, "");
    const char* seven[] = {"mirrowen", "12", "alice", "title", "1", "", "/spool/d00012-001"};
    ASSERT_TRUE(ParseFilterCommandLine(7, seven, &line));
    EXPECT_EQ(line.options, "");
    EXPECT_EQ(line.inputPath, "/spool/d00012-001");
    EXPECT_FALSE(ParseFilterCommandLine(5, six, &line));
    const char* eight[] = {"mirrowen", "12", "alice", "title", "1", "", "a", "b"};
    EXPECT_FALSE(ParseFilterCommandLine(8, eight, &line));
}

TEST(FilterOutputMode, FollowsTheFinalContentTypeThenTheContentType) {
    struct Case {
        const char* finalType;
        const char* contentType;
        bool ok;
        cups_mode_t mode;
    };
    const Case cases[] = {
        {"image/pwg-raster", "application/pdf", true, CUPS_RASTER_WRITE_PWG},
        {"image/urf", "application/pdf", true, CUPS_RASTER_WRITE_APPLE},
        {"image/urf", "image/pwg-raster", true, CUPS_RASTER_WRITE_APPLE},
        {nullptr, "image/urf", true, CUPS_RASTER_WRITE_APPLE},
        {"printer/queue", "image/pwg-raster", true, CUPS_RASTER_WRITE_PWG},
        {"application/pdf", "application/pdf", false, CUPS_RASTER_WRITE_PWG},
        {nullptr, nullptr, false, CUPS_RASTER_WRITE_PWG},
        {"application/vnd.cups-raster", nullptr, false, CUPS_RASTER_WRITE_PWG},
    };
    for (const Case& c : cases) {
        cups_mode_t mode = CUPS_RASTER_WRITE_PWG;
        EXPECT_EQ(ChooseOutputMode(c.finalType, c.contentType, &mode), c.ok)
            << (c.finalType ? c.finalType : "(unset)") << " " << (c.contentType ? c.contentType : "(unset)");
        if (c.ok) {
            EXPECT_EQ(mode, c.mode);
        }
    }
}

}  // namespace
}  // namespace mirrowen_filter
