// SPDX-License-Identifier: MIT
// The colour-follow readers with the mode stated by the caller, as the CUPS
// filter states a job's: for each mode the result and outputs that
// GetTemperFollowValue gives over the same machine-wide values when the
// user's key holds that mode, whatever the user's key holds instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "hive_writer.h"
#include "mirrowen.h"
#include "settings/color_follow.h"
#include "settings/settings_keys.h"

namespace mirrowen_test {
namespace {

using mirrowen::FollowChoice;
using mirrowen::FollowMode;

// Checks that a mode passed by the caller gives the same answer as that mode stored in the user's
// key. Each table row publishes machine-wide values once and then makes two calls:
// GetTemperFollowValue with the choice written to the user's key, and ReadTemperFollowValueFor
// with a contradicting choice written there. Both are held against the same expected result,
// setting and factors, so a reader that consulted the user's key in the second call would fail. A
// last test passes null outputs.
const std::u16string kColorFollowKey = mirrowen::kColorFollowKey;
const std::u16string kPrinterKey = mirrowen::kPrinterKey;

// What the machine-wide key holds: a sensor setting (none: 0) and factor
// texts (none: empty).
struct Machine {
    // Since 0 stands for no value, a stored sensor setting of 0 cannot be expressed here.
    std::uint32_t sensor;
    std::u16string red, green, blue;
};

const Machine kPublished = {6500, u"0.9", u"0.95", u"1"};
// Only green is published, so automatic mode is expected to give {0, 0.5, 0} with the setting
// 3000.
const Machine kPartly = {3000, u"", u"0.5", u""};
const Machine kNothing = {0, u"", u"", u""};

// For kNothing not a single write happens, so the reader meets a hive without any of these values.
void Publish(HiveWriter& writer, const Machine& machine) {
    const Hive hive = Hive::kLocalMachine;
    if (machine.sensor != 0) {
        writer.SetDword(hive, kPrinterKey, mirrowen::kSensorCctValue, machine.sensor);
    }
    const std::pair<const char16_t*, const std::u16string*> factors[] = {
        {mirrowen::kRedFactorValue, &machine.red},
        {mirrowen::kGreenFactorValue, &machine.green},
        {mirrowen::kBlueFactorValue, &machine.blue}};
    for (const auto& [name, text] : factors) {
        // Leaves the value out altogether; writing the empty text would test an unparsable factor
        // instead of a missing one.
        if (!text->empty()) {
            writer.SetString(hive, kPrinterKey, name, *text);
        }
    }
}

// The user's key as it states `choice`: the mode value off, automatic or
// manual, and the manual setting for a manual setting.
void StateInUserKey(HiveWriter& writer, const FollowChoice& choice) {
    const Hive hive = Hive::kCurrentUser;
    const std::uint32_t mode =
        choice.mode == FollowMode::kOff         ? mirrowen::kModeOff
        : choice.mode == FollowMode::kAutomatic ? mirrowen::kModeAutomatic
                                                : mirrowen::kModeManual;
    writer.SetDword(hive, kColorFollowKey, mirrowen::kModeValue, mode);
    // A manual choice without a setting leaves the value out, which is what leads to the
    // file-not-found result. An older value is not removed here.
    if (choice.mode == FollowMode::kManual && choice.hasManualCct) {
        // The cast keeps the bits: -12 is stored as 0xFFFFFFF4 and is expected back as -12.
        writer.SetDword(hive, kColorFollowKey, mirrowen::kManualCctValue,
                        static_cast<std::uint32_t>(choice.manualCct));
    }
}

// A user's key that would give another answer: automatic mode where the
// choice is manual, manual mode at 777 otherwise.
void StateOtherInUserKey(HiveWriter& writer, const FollowChoice& choice) {
    // Clears what the first half of the test stored; otherwise a manual setting such as 4000 would
    // survive beside the new mode.
    writer.DeleteKey(Hive::kCurrentUser, kColorFollowKey);
    const bool manual = choice.mode == FollowMode::kManual;
    // The contradiction shows in every row: 777 is no row's expected setting, and automatic mode
    // would give 6500 where Manual(4000) expects 4000, or 0 where Manual(-12) expects -12.
    StateInUserKey(writer, manual ? FollowChoice{FollowMode::kAutomatic, false, 0}
                                  : FollowChoice{FollowMode::kManual, true, 777});
}

struct ChoiceCase {
    const char* name;
    FollowChoice choice;
    Machine machine;
    std::int32_t result;
    std::int32_t cct;
    RgbTriple factors;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

void ExpectOutputs(std::int32_t result, std::int32_t cct, const RgbTriple& factors,
                   const ChoiceCase& c) {
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(cct, c.cct);
    EXPECT_EQ(factors.red, c.factors.red);
    EXPECT_EQ(factors.green, c.factors.green);
    EXPECT_EQ(factors.blue, c.factors.blue);
}

class FollowChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(FollowChoiceTest, GivesWhatTheUsersKeyWouldGive) {
    const ChoiceCase& c = GetParam();
    const std::unique_ptr<HiveWriter> writer = MakeHiveWriter();
    Publish(*writer, c.machine);

    // The block after this call limits the first trace message to its own checks, so a failure
    // names the call it belongs to.
    StateInUserKey(*writer, c.choice);
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    const std::int32_t byUserKey = GetTemperFollowValue(&factors, &cct);
    {
        SCOPED_TRACE("GetTemperFollowValue with the mode in the user's key");
        ExpectOutputs(byUserKey, cct, factors, c);
    }

    StateOtherInUserKey(*writer, c.choice);
    // Reset so that the second call cannot pass on outputs left by the first.
    factors = {7, 7, 7};
    cct = 7;
    const std::int32_t byChoice = mirrowen::ReadTemperFollowValueFor(c.choice, &factors, &cct);
    SCOPED_TRACE("ReadTemperFollowValueFor with another mode in the user's key");
    ExpectOutputs(byChoice, cct, factors, c);
}

const FollowChoice kOff = {FollowMode::kOff, false, 0};
const FollowChoice kAutomatic = {FollowMode::kAutomatic, false, 0};
FollowChoice Manual(std::int32_t cct) { return {FollowMode::kManual, true, cct}; }
// Differs from Manual(0): this one expects the file-not-found result, while a given setting of 0
// expects off. Both leave 5000 and kDefaults.
const FollowChoice kManualWithoutSetting = {FollowMode::kManual, false, 0};

const RgbTriple kDefaults = {1, 1, 1};
const RgbTriple kNone = {0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, FollowChoiceTest,
    testing::Values(
        ChoiceCase{"Off", kOff, kPublished, MIRROWEN_FOLLOW_OFF, 5000, kDefaults},
        ChoiceCase{"AutomaticPublished", kAutomatic, kPublished, MIRROWEN_OK, 6500,
                   {0.9, 0.95, 1}},
        ChoiceCase{"AutomaticPartly", kAutomatic, kPartly, MIRROWEN_OK, 3000, {0, 0.5, 0}},
        ChoiceCase{"AutomaticNothing", kAutomatic, kNothing, MIRROWEN_OK, 0, kNone},
        ChoiceCase{"Manual", Manual(4000), kPublished, MIRROWEN_OK, 4000, kNone},
        ChoiceCase{"ManualNegative", Manual(-12), kNothing, MIRROWEN_OK, -12, kNone},
        ChoiceCase{"ManualZero", Manual(0), kPublished, MIRROWEN_FOLLOW_OFF, 5000, kDefaults},
        ChoiceCase{"ManualWithoutSetting", kManualWithoutSetting, kPublished,
                   MIRROWEN_ERROR_FILE_NOT_FOUND, 5000, kDefaults}),
    [](const testing::TestParamInfo<ChoiceCase>& p) { return std::string(p.param.name); });

// Even kOff expects MIRROWEN_FAILED here, so a null output outweighs the mode. With null factors
// the setting still becomes 5000; with a null setting the factors stay at 7.
TEST(FollowChoiceCallTest, NullOutputsFailAsForGetTemperFollowValue) {
    const std::unique_ptr<HiveWriter> writer = MakeHiveWriter();
    Publish(*writer, kPublished);
    for (const FollowChoice& choice : {kOff, kAutomatic, Manual(4000)}) {
        std::int32_t cct = 7;
        EXPECT_EQ(mirrowen::ReadTemperFollowValueFor(choice, nullptr, &cct), MIRROWEN_FAILED);
        EXPECT_EQ(cct, 5000);
        RgbTriple factors = {7, 7, 7};
        EXPECT_EQ(mirrowen::ReadTemperFollowValueFor(choice, &factors, nullptr), MIRROWEN_FAILED);
        EXPECT_EQ(factors.red, 7);
        EXPECT_EQ(factors.green, 7);
        EXPECT_EQ(factors.blue, 7);
    }
}

}  // namespace
}  // namespace mirrowen_test
