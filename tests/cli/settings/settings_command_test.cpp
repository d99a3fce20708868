// SPDX-License-Identifier: MIT
// mirrowen settings, and mirrowen convert following the settings, over hives
// prepared through the platform's hive writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chart_files.h"
#include "hive_writer.h"
#include "settings/settings_keys.h"
#if !defined(_WIN32)
#include "xdg_environment.h"
#endif

namespace {

using mirrowen_test::HiveWriter;
using mirrowen::Hive;

// Runs the settings and convert commands over prepared hives and checks the exit code, the printed
// text and the converted image. Prepare turns a Hives record into stored values through a
// HiveWriter, which the test holds while RunCommand works. Two parameterized suites draw on the
// same Hives constants: one looks for parts of the settings report in order, the other converts a
// freshly written chart and compares the result byte for byte. Outside Windows, one more test
// covers a settings file that does not parse.
const std::u16string kColorFollowKey = mirrowen::kColorFollowKey;
const std::u16string kPrinterKey = mirrowen::kPrinterKey;

// The hives as a host finds them.
struct Hives {
    // The three flags keep a value that is absent apart from one stored as 0: kAutomaticAtZero has
    // a sensor value of 0, kManual has none.
    bool hasMode;
    // As the expected reports show, 0 is off, 1 is automatic and 2 is manual.
    std::uint32_t mode;
    bool hasManual;
    std::uint32_t manual;
    bool hasSensor;
    std::uint32_t sensor;
    std::vector<std::u16string> factors;  // red, green and blue texts; empty for none
};

const Hives kNotConfigured = {false, 0, false, 0, false, 0, {}};
// The stored 6500 must not show: while the mode is off, the report gives the default setting 5000.
const Hives kOff = {true, 0, true, 6500, false, 0, {}};
const Hives kManual = {true, 2, true, 4000, false, 0, {}};
// Automatic mode takes its setting from the sensor value, so there is no manual one here.
const Hives kAutomatic = {true, 1, false, 0, true, 6500, {u"0.9", u"0.95", u"1"}};
const Hives kAutomaticAtZero = {true, 1, false, 0, true, 0, {u"0.5", u"1", u"1"}};

// Writes only the values the record has. Mode and manual setting go to the current user's hive,
// the sensor value and the factors to the local machine's. Callers keep the returned writer in a
// local variable until the command has run.
std::unique_ptr<HiveWriter> Prepare(const Hives& hives) {
    std::unique_ptr<HiveWriter> writer = mirrowen_test::MakeHiveWriter();
    if (hives.hasMode) {
        writer->SetDword(Hive::kCurrentUser, kColorFollowKey, mirrowen::kModeValue, hives.mode);
    }
    if (hives.hasManual) {
        writer->SetDword(Hive::kCurrentUser, kColorFollowKey, mirrowen::kManualCctValue,
                         hives.manual);
    }
    if (hives.hasSensor) {
        writer->SetDword(Hive::kLocalMachine, kPrinterKey, mirrowen::kSensorCctValue, hives.sensor);
    }
    const char16_t* names[] = {mirrowen::kRedFactorValue, mirrowen::kGreenFactorValue,
                               mirrowen::kBlueFactorValue};
    // The position in the list picks the value name, so the order is red, green, blue and a list
    // may hold at most three texts; a fourth would read past the end of names. An empty list
    // writes no factor.
    for (std::size_t i = 0; i < hives.factors.size(); ++i) {
        writer->SetString(Hive::kLocalMachine, kPrinterKey, names[i], hives.factors[i]);
    }
    return writer;
}

// One run of the command and the parts its output must contain. A part that ends in a newline also
// checks that nothing follows the value, such as "(the default)" after a setting.
struct SettingsCase {
    const char* name;
    Hives hives;
    std::vector<std::string> args;
    std::vector<std::string> out;  // parts of standard output, in this order
};

// GoogleTest finds this by the argument's type and shows the case by name rather than as raw
// bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class SettingsCommandTest : public ::testing::TestWithParam<SettingsCase> {};

// Reports every configuration, "not configured" included, with exit code 0.
TEST_P(SettingsCommandTest, Reports) {
    const SettingsCase& c = GetParam();
    const std::unique_ptr<HiveWriter> writer = Prepare(c.hives);
    std::string out;
    std::string err;
    EXPECT_EQ(RunCommand(c.args, &out, &err), 0) << err;
    EXPECT_EQ(err, "");
    // Each search starts where the previous match ended, so the parts must also appear in the
    // listed order; text between them is not checked.
    std::size_t at = 0;
    for (const std::string& part : c.out) {
        const std::size_t found = out.find(part, at);
        EXPECT_NE(found, std::string::npos) << "missing: " << part << "\n" << out;
        // After a missing part the position stays, so the later parts are still searched for and
        // each failure is reported.
        at = found == std::string::npos ? at : found + part.size();
    }
}

// A channel factor is the gain times the factor, multiplied before rounding: in the automatic case
// 0.996988 times 0.9 is printed as 0.897290, not 0.897289. A red factor of 0 means no factors, so
// in the manual case the channel factors equal the gains. The CSV row gives doubles with 17
// significant digits, hence 0.90000000000000002, and when the mode is off it leaves the columns
// from temperature on empty.
INSTANTIATE_TEST_SUITE_P(
    Hives, SettingsCommandTest,
    ::testing::Values(
        SettingsCase{"not_configured",
                     kNotConfigured,
                     {"settings"},
                     {"result:          2 (not configured", "mode:            not configured",
                      "setting:         5000 (the default)", "factors:         1.000000, 1.000000",
                      "temperature:     6744 K", "gains:           0.979220, 0.962349, 1.000000",
                      "channel factors: 0.979220, 0.962349, 1.000000"}},
        SettingsCase{"off",
                     kOff,
                     {"settings"},
                     {"result:          3 (colour follow is off", "mode:            off",
                      "setting:         5000 (the default)",
                      "conversion:      none; images are left unchanged"}},
        SettingsCase{"manual",
                     kManual,
                     {"settings"},
                     {"result:          0 (settings read)", "mode:            manual",
                      "setting:         4000\n",
                      "factors:         0.000000, 0.000000, 0.000000 (red 0: no factors",
                      "temperature:     7101 K", "gains:           0.947844, 0.943175, 1.000000",
                      "channel factors: 0.947844, 0.943175, 1.000000"}},
        SettingsCase{"automatic",
                     kAutomatic,
                     {"settings"},
                     {"mode:            automatic", "setting:         6500\n",
                      "factors:         0.900000, 0.950000, 1.000000\n", "temperature:     6563 K",
                      "gains:           0.996988, 0.973093, 1.000000",
                      "channel factors: 0.897290, 0.924439, 1.000000"}},
        SettingsCase{"automatic_at_setting_0",
                     kAutomaticAtZero,
                     {"settings"},
                     {"setting:         0\n", "temperature:     none (no temperature correction)",
                      "gains:           1.000000, 1.000000, 1.000000",
                      "channel factors: 0.500000, 1.000000, 1.000000"}},
        SettingsCase{"automatic_csv",
                     kAutomatic,
                     {"settings", "--csv"},
                     {"result,meaning,mode,setting,red_factor,green_factor,blue_factor,temperature,"
                      "red_gain,green_gain,blue_gain,red_channel,green_channel,blue_channel\n",
                      "0,\"settings read\",automatic,6500,0.90000000000000002,0.94999999999999996,"
                      "1,6563,0.99698"}},
        SettingsCase{"off_csv",
                     kOff,
                     {"settings", "--csv"},
                     {"\n3,\"colour follow is off (or manual mode with the setting 0)\",off,5000,1,"
                      "1,1,,,,,,,\n"}}),
    [](const ::testing::TestParamInfo<SettingsCase>& p) { return p.param.name; });

#if !defined(_WIN32)
// A .reg file standing in for a hive that cannot be parsed is still
// reported, with exit code 0, and named with the line at fault.
TEST(SettingsCommandTest, ReportsABrokenSettingsFile) {
    const mirrowen_test::XdgEnvironment environment;
    mirrowen_test::WriteWholeFile(environment.UserFile(), "\nnot a registry file\n");
    std::string out;
    EXPECT_EQ(RunCommand({"settings"}, &out), 0);
    EXPECT_NE(out.find("user file:       " + environment.UserFile() +
                       " (does not follow the .reg format: line 2: the first line is not "
                       "\"Windows Registry Editor Version 5.00\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("result:          1009 (a settings file does not follow the .reg format)"),
              std::string::npos)
        << out;
}
#endif

// One convert run without a fixed expectation of the pixels: the expected file is computed from
// cct and factors. When cct is -1, factors is not used.
struct FollowCase {
    const char* name;
    Hives hives;
    std::vector<std::string> options;  // after "convert IN OUT"
    std::int32_t cct;                  // the conversion expected; -1 for an unchanged copy
    RgbTriple factors;
    std::string status;  // expected on standard error
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class ConvertFollowTest : public ::testing::TestWithParam<FollowCase> {};

// Without --cct the conversion takes what GetTemperFollowValue delivers.
TEST_P(ConvertFollowTest, WritesWhatAHostWould) {
    const FollowCase& c = GetParam();
    const std::unique_ptr<HiveWriter> writer = Prepare(c.hives);
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    // The options come after the two paths, so a case can add --cct or --factors to override what
    // the hives hold.
    mirrowen_cli::Arguments args = {"convert", dir.File("chart.bmp"), dir.File("out.bmp")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string out;
    std::string err;
    // Stops the test on failure, since the comparison below needs the output file.
    ASSERT_EQ(RunCommand(args, &out, &err), 0) << err;
    // Status on standard error; standard output stays for data.
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(c.status), std::string::npos) << err;
    // For a negative cct the chart itself is the expected file, so even a re-encoding that changed
    // a single byte would fail.
    const Bytes expected =
        c.cct < 0 ? FileBytes(dir.File("chart.bmp")) : ConvertedChartFile(c.cct, c.factors);
    EXPECT_EQ(FileBytes(dir.File("out.bmp")), expected);
}

// The cases fix which source wins. Given factors replace the stored ones while the setting still
// comes from the hives, 6500 here. With the mode off, --factors alone does not cause a conversion,
// but --cct does, because the hives are then not consulted. Hives without settings still convert,
// at 5000 with factors of 1, and the status names result 2.
INSTANTIATE_TEST_SUITE_P(
    Hives, ConvertFollowTest,
    ::testing::Values(
        FollowCase{"not_configured_uses_the_defaults", kNotConfigured, {}, 5000, {1, 1, 1},
                   "settings not read (result 2: not configured"},
        FollowCase{"off_copies_unchanged", kOff, {"--factors", "0.5,0.5,0.5"}, -1, {1, 1, 1},
                   "colour follow is off: copied"},
        FollowCase{"manual", kManual, {}, 4000, {0, 0, 0},
                   "at setting 4000 (model temperature 7101 K)"},
        FollowCase{"automatic", kAutomatic, {}, 6500, {0.9, 0.95, 1},
                   "factors 0.900000, 0.950000, 1.000000"},
        FollowCase{"given_factors_win", kAutomatic, {"--factors", "1,0.5,1"}, 6500, {1, 0.5, 1},
                   "at setting 6500 (model temperature 6563 K), factors 1.000000, 0.500000"},
        FollowCase{"given_setting_reads_nothing", kOff, {"--cct", "1"}, 1, {1, 1, 1},
                   "at setting 1 (model temperature 28506 K)"}),
    [](const ::testing::TestParamInfo<FollowCase>& p) { return p.param.name; });

}  // namespace
