// SPDX-License-Identifier: MIT
// What the publisher writes, read back as a host reads it: in automatic
// mode GetTemperFollowValue gives the published setting with the factors
// as they were; `mirrowen settings` tells where it came from; a store that
// cannot be taken is left as it is.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "cli/command/mirrowen_command.h"
#include "cli/sensor/setting_publisher.h"
#include "hive_writer.h"
#include "mirrowen.h"
#include "settings/settings_keys.h"
#if !defined(_WIN32)
#include "xdg_environment.h"
#endif

namespace {

using mirrowen::Hive;

class SensorStoreTest : public testing::Test {
protected:
    SensorStoreTest() {
        hives->SetDword(Hive::kCurrentUser, mirrowen::kColorFollowKey, mirrowen::kModeValue,
                        mirrowen::kModeAutomatic);
        hives->SetDword(Hive::kLocalMachine, mirrowen::kPrinterKey, mirrowen::kSensorCctValue,
                        6500);
        hives->SetString(Hive::kLocalMachine, mirrowen::kPrinterKey, mirrowen::kRedFactorValue,
                         u"0.9");
        hives->SetString(Hive::kLocalMachine, mirrowen::kPrinterKey,
                         mirrowen::kGreenFactorValue, u"0.95");
        hives->SetString(Hive::kLocalMachine, mirrowen::kPrinterKey, mirrowen::kBlueFactorValue,
                         u"1");
    }

#if !defined(_WIN32)
    mirrowen_test::XdgEnvironment xdg;
#endif
    std::unique_ptr<mirrowen_test::HiveWriter> hives = mirrowen_test::MakeHiveWriter();
};

TEST_F(SensorStoreTest, TheLibraryReadsThePublishedSettingWithTheFactorsUntouched) {
    const std::unique_ptr<mirrowen_cli::SettingPublisher> publisher =
        mirrowen_cli::MakeStorePublisher("");
    std::string error;
    ASSERT_TRUE(publisher->Publish(2860, "iio:device0 'als'", &error)) << error;

    RgbTriple factors = {0.0, 0.0, 0.0};
    std::int32_t cct = 0;
    ASSERT_EQ(GetTemperFollowValue(&factors, &cct), MIRROWEN_OK);
    EXPECT_EQ(cct, 2860);
    EXPECT_EQ(factors.red, 0.9);
    EXPECT_EQ(factors.green, 0.95);
    EXPECT_EQ(factors.blue, 1.0);

    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(mirrowen_cli::RunMirrowen({"settings"}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("published:       by iio:device0 'als' at 20"), std::string::npos)
        << out.str();
}

TEST_F(SensorStoreTest, AnotherSettingThanThePublishedOneIsNotAttributed) {
    const std::unique_ptr<mirrowen_cli::SettingPublisher> publisher =
        mirrowen_cli::MakeStorePublisher("");
    std::string error;
    ASSERT_TRUE(publisher->Publish(2860, "GNOME night light", &error)) << error;
    // Someone sets the sensor setting by hand afterwards, keeping the lines
    // the publisher wrote beside it.
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(mirrowen_cli::RunMirrowen({"settings", "set", "--sensor", "4000"}, out, err), 0)
        << err.str();
    ASSERT_EQ(mirrowen_cli::RunMirrowen({"settings"}, out, err), 0) << err.str();
    EXPECT_EQ(out.str().find("published:"), std::string::npos) << out.str();
}

TEST(SensorSetting, KelvinRoundedToTenKelvin) {
    struct Case {
        double kelvin;
        std::int32_t setting;
    };
    for (const Case c : {Case{2856.0, 2860}, Case{5003.4, 5000}, Case{6504.9, 6500},
                         Case{6505.0, 6510}, Case{1000.0, 1000}, Case{-5.0, 0},
                         Case{1e300, 1000000}}) {
        EXPECT_EQ(mirrowen_cli::SensorSettingOf(c.kelvin), c.setting) << c.kelvin;
    }
}

}  // namespace
