// SPDX-License-Identifier: MIT
// mirrowen settings set: what it writes reads back through the library
// exactly, on Windows from the registry and elsewhere from the .reg files;
// and outside Windows, how it treats the files it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "chart_files.h"
#include "hive_writer.h"
#include "reg_text.h"

namespace {

struct RoundTrip {
    const char* name;
    std::vector<mirrowen_cli::Arguments> commands;  // each after "settings set"
    std::int32_t result;
    std::int32_t cct;
    RgbTriple factors;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class SettingsSetTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SettingsSetTest, ReadsBackThroughTheLibrary) {
    const RoundTrip& c = GetParam();
    // Empty hives while the writer lives, and its cleaning up afterwards.
    const std::unique_ptr<mirrowen_test::HiveWriter> hives = mirrowen_test::MakeHiveWriter();
    for (const mirrowen_cli::Arguments& command : c.commands) {
        mirrowen_cli::Arguments args = {"settings", "set"};
        args.insert(args.end(), command.begin(), command.end());
        std::string err;
        ASSERT_EQ(RunCommand(args, nullptr, &err), 0) << err;
        EXPECT_EQ(err.rfind("set ", 0), 0u) << err;
    }
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), c.result);
    EXPECT_EQ(cct, c.cct);
    EXPECT_EQ(factors.red, c.factors.red);
    EXPECT_EQ(factors.green, c.factors.green);
    EXPECT_EQ(factors.blue, c.factors.blue);
}

const RgbTriple kDefaults = {1, 1, 1};
const RgbTriple kNone = {0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Forms, SettingsSetTest,
    ::testing::Values(
        RoundTrip{"off", {{"--off"}}, 3, 5000, kDefaults},
        RoundTrip{"manual", {{"--manual", "4000"}}, 0, 4000, kNone},
        RoundTrip{"manual_negative", {{"--manual", "-12000"}}, 0, -12000, kNone},
        RoundTrip{"manual_largest", {{"--manual=2147483647"}}, 0, 2147483647, kNone},
        RoundTrip{"automatic", {{"--auto", "--sensor", "6500", "--factors", "0.9,0.95,1"}}, 0,
                  6500, {0.9, 0.95, 1}},
        RoundTrip{"automatic_then_sensor_values",
                  {{"--auto"}, {"--sensor", "-1"}, {"--factors", "0.1,0.7,0.35"}},
                  0,
                  -1,
                  {0.1, 0.7, 0.35}},
        RoundTrip{"factors_in_full",
                  {{"--auto", "--factors", "1e-300,0.3,0.123456789012345678"}},
                  0,
                  0,
                  {1e-300, 0.3, 0.123456789012345678}},
        RoundTrip{"sensor_values_leave_the_mode", {{"--manual", "100"}, {"--sensor", "6500"}}, 0,
                  100, kNone},
        RoundTrip{"off_after_manual", {{"--manual", "100"}, {"--off"}}, 3, 5000, kDefaults},
        RoundTrip{"manual_after_automatic", {{"--auto", "--sensor", "6500"}, {"--manual", "300"}},
                  0, 300, kNone}),
    [](const ::testing::TestParamInfo<RoundTrip>& p) { return p.param.name; });

// `mirrowen settings` names where it looked, as `settings set` writes there.
TEST(SettingsSetTest, SettingsNameThePlaces) {
    const std::unique_ptr<mirrowen_test::HiveWriter> hives = mirrowen_test::MakeHiveWriter();
    std::string out;
    ASSERT_EQ(RunCommand({"settings"}, &out), 0);
#if defined(_WIN32)
    using mirrowen_test::KeyName;
    EXPECT_NE(out.find("user key:        " + KeyName(mirrowen::Hive::kCurrentUser) +
                       " (not found)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("machine key:     " + KeyName(mirrowen::Hive::kLocalMachine) +
                       " (not found)\n"),
              std::string::npos)
        << out;
#else
    EXPECT_NE(out.find("/home/mirrowen/user.reg (not found)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("/dir0/mirrowen/system.reg (not found (nor in the other folders"),
              std::string::npos)
        << out;
#endif
    ASSERT_EQ(RunCommand({"settings", "set", "--manual", "5", "--sensor", "6"}), 0);
    ASSERT_EQ(RunCommand({"settings"}, &out), 0);
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
}

#if defined(_WIN32)
// A REG_DWORD of the machine-wide key in one registry view; -1 when absent.
std::int64_t MachineDword(REGSAM view, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(mirrowen::kPrinterKey),
                      0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
        return -1;
    }
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof number;
    const LONG status = RegQueryValueExW(key, reinterpret_cast<const wchar_t*>(name), nullptr,
                                         &type, reinterpret_cast<BYTE*>(&number), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof number ? number : -1;
}

// Hosts of both word sizes read the machine-wide values, each in its own
// view of the registry: both views get them, whichever view held what.
TEST(SettingsSetTest, MachineValuesGoIntoBothRegistryViews) {
    const std::unique_ptr<mirrowen_test::HiveWriter> hives = mirrowen_test::MakeHiveWriter();
    ASSERT_EQ(MachineDword(KEY_WOW64_64KEY, mirrowen::kSensorCctValue), -1);
    ASSERT_EQ(MachineDword(KEY_WOW64_32KEY, mirrowen::kSensorCctValue), -1);
    // The process's own view holds an older value; the other none.
    hives->SetDword(mirrowen::Hive::kLocalMachine, mirrowen::kPrinterKey,
                    mirrowen::kSensorCctValue, 3000);
    std::string err;
    ASSERT_EQ(RunCommand({"settings", "set", "--sensor", "6500"}, nullptr, &err), 0) << err;
    EXPECT_EQ(MachineDword(KEY_WOW64_64KEY, mirrowen::kSensorCctValue), 6500);
    EXPECT_EQ(MachineDword(KEY_WOW64_32KEY, mirrowen::kSensorCctValue), 6500);
}
#endif

}  // namespace
