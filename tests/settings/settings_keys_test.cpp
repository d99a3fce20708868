// SPDX-License-Identifier: MIT
// The settings' names, spelled out here on their own, once: every other
// test, the library, the command and the filter take them from
// settings/settings_keys.h, so this is where a change to them shows.
#include <gtest/gtest.h>

#include <string>

#include "settings/settings_keys.h"

namespace {

using mirrowen::Hive;

TEST(SettingsKeysTest, HivesAndKeys) {
    EXPECT_EQ(mirrowen::HiveName(Hive::kCurrentUser), u"HKEY_CURRENT_USER");
    EXPECT_EQ(mirrowen::HiveName(Hive::kLocalMachine), u"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(std::u16string(mirrowen::kColorFollowKey),
              u"SOFTWARE\\Quorvel\\Ombrell\\ColorFollow");
    EXPECT_EQ(std::u16string(mirrowen::kPrinterKey), u"SOFTWARE\\Quorvel\\Glasswick\\Printer");
    EXPECT_EQ(mirrowen::SettingsKeyOf(Hive::kCurrentUser), mirrowen::kColorFollowKey);
    EXPECT_EQ(mirrowen::SettingsKeyOf(Hive::kLocalMachine), mirrowen::kPrinterKey);
}

TEST(SettingsKeysTest, ValuesAndModes) {
    EXPECT_EQ(std::u16string(mirrowen::kModeValue), u"AutoColorFollow");
    EXPECT_EQ(std::u16string(mirrowen::kManualCctValue), u"ManualCCT");
    EXPECT_EQ(std::u16string(mirrowen::kSensorCctValue), u"SensorCCT");
    EXPECT_EQ(std::u16string(mirrowen::kRedFactorValue), u"r");
    EXPECT_EQ(std::u16string(mirrowen::kGreenFactorValue), u"g");
    EXPECT_EQ(std::u16string(mirrowen::kBlueFactorValue), u"b");
    EXPECT_EQ(mirrowen::kModeOff, 0);
    EXPECT_EQ(mirrowen::kModeAutomatic, 1);
    EXPECT_EQ(mirrowen::kModeManual, 2);
}

}  // namespace
