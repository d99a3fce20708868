// SPDX-License-Identifier: MIT
// `mirrowen sensor publish --once` and `mirrowen sensor` run in process over
// fake sysfs trees: an illuminant's colour temperature published into a
// .reg file within 1 %; darkness, no device that measures colour and no
// device at all giving status 1, one line, and no file; the report listing
// every device and the one followed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/command/mirrowen_command.h"
#include "scratch_directory.h"
#include "reg_values.h"
#include "settings/settings_keys.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Without a session bus the night light has nothing to give, so that only
// the fake IIO devices can give a reading.
class SensorPublishTest : public testing::Test {
protected:
    SensorPublishTest() {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus != nullptr) {
            savedBus_ = bus;
        }
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::filesystem::create_directories(Root());
    }
    ~SensorPublishTest() override {
        if (savedBus_) {
            setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_->c_str(), 1);
        }
    }

    std::string Root() const { return scratch_.File("iio"); }
    std::string Store() const { return scratch_.File("etc/system.reg"); }

    void AddDevice(int number, const Attributes& attributes) const {
        const std::string folder = Root() + "/iio:device" + std::to_string(number);
        std::filesystem::create_directories(folder);
        for (const auto& [name, text] : attributes) {
            std::ofstream(folder + "/" + name) << text << "\n";
        }
    }

    int Run(std::vector<std::string> args, std::string* out, std::string* err) const {
        for (const std::string& more : {std::string("--iio-root"), Root(),
                                        std::string("--file"), Store()}) {
            args.push_back(more);
        }
        std::ostringstream outText;
        std::ostringstream errText;
        const int status = mirrowen_cli::RunMirrowen(args, outText, errText);
        *out = outText.str();
        *err = errText.str();
        return status;
    }

    // SensorCCT in the store, if it holds one.
    std::optional<std::int32_t> Published() const {
        return mirrowen_test::DwordIn(Store(), mirrowen::Hive::kLocalMachine,
                                      mirrowen::kSensorCctValue);
    }

private:
    mirrowen_test::ScratchDirectory scratch_;
    std::optional<std::string> savedBus_;
};

TEST_F(SensorPublishTest, PublishesTheIlluminantsTemperature) {
    struct Illuminant {
        const char* name;
        const char* x;  // in 1e-4
        const char* y;
        double kelvin;
    };
    const Illuminant illuminants[] = {
        {"A", "4476", "4074", 2856.0},
        {"D50", "3457", "3585", 5003.0},
        {"D65", "3127", "3290", 6504.0},
        {"F11", "3805", "3771", 4000.0},
    };
    for (const Illuminant& light : illuminants) {
        std::filesystem::remove_all(Root());
        std::filesystem::remove(Store());
        AddDevice(0, {{"name", "als"},
                      {"in_chromaticity_x_raw", light.x},
                      {"in_chromaticity_y_raw", light.y},
                      {"in_chromaticity_scale", "0.0001"},
                      {"in_illuminance_input", "320"}});
        std::string out;
        std::string err;
        ASSERT_EQ(Run({"sensor", "publish", "--once"}, &out, &err), 0) << light.name << ": " << err;
        const std::optional<std::int32_t> setting = Published();
        ASSERT_TRUE(setting) << light.name;
        EXPECT_NEAR(*setting, light.kelvin, light.kelvin * 0.01) << light.name;
        EXPECT_EQ(*setting % 10, 0) << light.name;
        EXPECT_NE(err.find("from iio:device0 'als'"), std::string::npos) << err;
    }
}

TEST_F(SensorPublishTest, NoReadingGivesStatusOneOneLineAndNoFile) {
    struct Case {
        const char* name;
        Attributes device;  // empty for no device at all
        const char* says;
    };
    const Case cases[] = {
        {"darkness",
         {{"name", "als"}, {"in_colortemp_input", "4000"}, {"in_illuminance_input", "3"}},
         "no reading from iio:device0 'als': darkness (3 lux)"},
        {"no device that measures colour",
         {{"name", "als"}, {"in_illuminance_input", "320"}},
         ": no device measures colour"},
        {"no device", {}, ": no IIO device"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Root());
        std::filesystem::create_directories(Root());
        if (!c.device.empty()) {
            AddDevice(0, c.device);
        }
        std::string out;
        std::string err;
        EXPECT_EQ(Run({"sensor", "publish", "--once"}, &out, &err), 1) << c.name;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(Store())) << c.name;
    }
}

TEST_F(SensorPublishTest, TheReportListsEveryDeviceAndTheOneFollowed) {
    AddDevice(0, {{"name", "als"}, {"in_illuminance_input", "320"}});
    AddDevice(1, {{"name", "als"},
                  {"in_chromaticity_x_raw", "3127"},
                  {"in_chromaticity_y_raw", "3290"},
                  {"in_chromaticity_scale", "0.1"},
                  {"in_illuminance_input", "320"}});
    std::string out;
    std::string err;
    ASSERT_EQ(Run({"sensor"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("IIO colour sensors (" + Root() + "):\n"
                       "  iio:device0 'als': illuminance only (320 lux)\n"
                       "* iio:device1 'als': chromaticity x 0.3127, y 0.3290; 320 lux -> 650"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    chromaticity read as raw / 10 000: its scale (0.1) is not these "
                       "channels'\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("would publish: SensorCCT = 6500 from iio:device1 'als'"),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(Store()));
}

}  // namespace
