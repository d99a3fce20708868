// SPDX-License-Identifier: MIT
// Which setting a job follows: the job's mode over the machine-wide
// settings file, read by the library's rules, whatever the per-user
// settings say, with no change to the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "job_options.h"
#include "job_settings.h"
#include "reg_text.h"
#include "settings/settings_keys.h"
#include "xdg_environment.h"

namespace mirrowen_filter {
namespace {

using mirrowen_test::WriteWholeFile;
using mirrowen_test::XdgEnvironment;

using mirrowen::Hive;
using mirrowen_test::DwordLine;
using mirrowen_test::TextLine;

// The setting is written as a number and the factors as text. The three factors differ, so
// channels read in the wrong order would fail the rows that expect 0.9, 0.95 and 1.
const std::string kPublished =
    "Windows Registry Editor Version 5.00\n\n" + mirrowen_test::Section(Hive::kLocalMachine) +
    "\n" + DwordLine(mirrowen::kSensorCctValue, 6500) + "\n" +
    TextLine(mirrowen::kRedFactorValue, "0.9") + "\n" +
    TextLine(mirrowen::kGreenFactorValue, "0.95") + "\n" +
    TextLine(mirrowen::kBlueFactorValue, "1") + "\n";

// What the user's own file says; the filter must not follow it.
const std::string kUserOff = "Windows Registry Editor Version 5.00\n\n" +
                             mirrowen_test::Section(Hive::kCurrentUser) + "\n" +
                             DwordLine(mirrowen::kModeValue, mirrowen::kModeOff) + "\n";

// Builds cctOption as the parser does for a job that spells the setting mirrowen-cct:
// Request(FollowMode::kAuto, true, 4000) carries mirrowen-cct=4000, the text that the warning
// about an ignored setting repeats. Without hasCct the option is left unset.
FollowRequest Request(FollowMode mode, bool hasCct = false, std::int32_t cct = 0) {
    FollowRequest request;
    request.mode = mode;
    request.hasCct = hasCct;
    request.cct = cct;
    if (hasCct) {
        request.cctOption = std::string(mirrowen::kCctOption) + "=" + std::to_string(cct);
    }
    return request;
}

// Matches the start of a message, so the wording after it can change. A message shorter than start
// does not match; an empty start would match any message.
bool HasMessage(const std::vector<std::string>& messages, const std::string& start) {
    for (const std::string& message : messages) {
        if (message.compare(0, start.size(), start) == 0) {
            return true;
        }
    }
    return false;
}

// This and the next text are strings at namespace scope because the table keeps pointers from
// c_str(), which a temporary would leave dangling. The leading std::string also makes + join text,
// which two char pointers cannot do.
const std::string kManualWithoutSetting = std::string("WARNING: ") + mirrowen::kFollowOption + "=" +
                                          mirrowen::kFollowManual + " without " +
                                          mirrowen::kCctOption;
// The 4000 here has to agree with the one in the SettingOutsideManualIsIgnored row.
const std::string kSettingIgnored =
    std::string("WARNING: ") + mirrowen::kCctOption + "=4000 is ignored";

struct SettingCase {
    const char* name;
    FollowRequest request;
    bool published;
    // When false, the test does not look at cct and factors, so rows such as Off hold zeros there.
    bool convert;
    std::int32_t cct;
    RgbTriple factors;
    const char* warning;  // start of a WARNING line expected, or ""
};

// Test names show the case, not its bytes.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class JobSettings : public testing::TestWithParam<SettingCase> {};

TEST_P(JobSettings, FollowTheJobModeAndTheMachineWideSettings) {
    const SettingCase& c = GetParam();
    XdgEnvironment xdg;
    // Written for each case, so that a filter obeying the user's off mode would fail the rows that
    // expect a conversion.
    WriteWholeFile(xdg.UserFile(), kUserOff);
    if (c.published) {
        WriteWholeFile(xdg.SystemFile(1), kPublished);
    }
    JobSetting setting;
    std::vector<std::string> messages;
    ReadJobSetting(c.request, &setting, &messages);
    EXPECT_EQ(setting.convert, c.convert);
    if (c.convert) {
        EXPECT_EQ(setting.cct, c.cct);
        // The factors are compared exactly: the text 0.9 from the file must give the same value as
        // the literal in the row.
        EXPECT_EQ(setting.factors.red, c.factors.red);
        EXPECT_EQ(setting.factors.green, c.factors.green);
        EXPECT_EQ(setting.factors.blue, c.factors.blue);
    }
    // An empty string means that no warning may appear, though other messages may. The first
    // character is read here, so a row must give "" and not a null pointer.
    if (c.warning[0] != '\0') {
        EXPECT_TRUE(HasMessage(messages, c.warning)) << c.warning;
    } else {
        EXPECT_FALSE(HasMessage(messages, "WARNING:"));
    }
    // XDG_CONFIG_HOME is still the user's.
    EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), xdg.Root() + "/home");
}

// Manual mode leaves the published file aside: with 4000 the factors stay 0, and without a setting
// the job gets 5000 and factors of 1, not the published 6500. A setting of 0 still counts as
// given, so that row expects no conversion and no warning. Under kAuto the job's 4000 gives way to
// the published 6500, with a warning.
INSTANTIATE_TEST_SUITE_P(
    Table, JobSettings,
    testing::Values(SettingCase{"AutoReadsThePublishedSettings",
                                Request(FollowMode::kAuto),
                                true,
                                true,
                                6500,
                                {0.9, 0.95, 1.0},
                                ""},
                    // Nothing published: setting 0 and no factors, which leave pages as they are.
                    SettingCase{"AutoWithNothingPublished",
                                Request(FollowMode::kAuto),
                                false,
                                true,
                                0,
                                {0.0, 0.0, 0.0},
                                ""},
                    SettingCase{"ManualWithItsSetting",
                                Request(FollowMode::kManual, true, 4000),
                                true,
                                true,
                                4000,
                                {0.0, 0.0, 0.0},
                                ""},
                    SettingCase{"ManualWithoutSettingConvertsAtTheDefaults",
                                Request(FollowMode::kManual),
                                true,
                                true,
                                5000,
                                {1.0, 1.0, 1.0},
                                kManualWithoutSetting.c_str()},
                    SettingCase{"ManualSettingZeroLeavesPagesAlone",
                                Request(FollowMode::kManual, true, 0),
                                true,
                                false,
                                0,
                                {0.0, 0.0, 0.0},
                                ""},
                    SettingCase{
                        "Off", Request(FollowMode::kOff), true, false, 0, {0.0, 0.0, 0.0}, ""},
                    SettingCase{"SettingOutsideManualIsIgnored",
                                Request(FollowMode::kAuto, true, 4000),
                                true,
                                true,
                                6500,
                                {0.9, 0.95, 1.0},
                                kSettingIgnored.c_str()}),
    [](const testing::TestParamInfo<SettingCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace mirrowen_filter
