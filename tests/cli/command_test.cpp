// SPDX-License-Identifier: MIT
// The mirrowen command line: exit codes and the lines that matter.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command/mirrowen_command.h"
#include "scratch_directory.h"

namespace {

// Runs the command line in process over a table of argument lists and checks the exit code and the
// text on both output streams. Each row of the table becomes a test of its own: the body swaps
// scratch paths into the arguments, hands them to RunMirrowen with string streams in place of the
// real ones, and searches what was captured for the row's expected pieces. Rows that expect exit
// code 2 also have the shape of their error text checked. Rows share no state, so they can run
// alone or in any order.
struct Invocation {
    const char* name;
    // The strings go straight to RunMirrowen with no shell between, so a row can hold a raw
    // newline or a leading dash without quoting.
    std::vector<std::string> args;  // "@" stands for the test's scratch directory
    // In this table 0 is success, 1 a command that was understood but failed on its files, and 2 a
    // usage error. The value 2 also switches on the check of the message's shape at the end of the
    // test.
    int exitCode;
    // An empty list leaves standard output unchecked, unlike the list for standard error below.
    std::vector<std::string> out;  // lines (or parts of lines) expected on standard output
    std::vector<std::string> err;  // expected on standard error (none: nothing at all)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Invocation. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const Invocation& c, std::ostream* os) { *os << c.name; }

class CommandTest : public ::testing::TestWithParam<Invocation> {};

// The checks are EXPECTs, so one run reports every missing piece of a row; the one ASSERT guards a
// position that later checks build on.
TEST_P(CommandTest, Runs) {
    const Invocation& c = GetParam();
    mirrowen_test::ScratchDirectory dir;
    mirrowen_cli::Arguments args;
    for (const std::string& arg : c.args) {
        // Only a leading "@" counts: "@-x.bmp" becomes the path of "-x.bmp" in the scratch
        // directory, while an "@" further on would stay as it is. An empty argument is passed
        // through unchanged, since arg[0] of an empty string reads its terminating null.
        args.push_back(arg[0] == '@' ? dir.File(arg.substr(1)) : arg);
    }
    std::ostringstream out;
    std::ostringstream err;
    // Both streams are added to the failure text, because a wrong exit code is usually explained
    // by what the command said.
    EXPECT_EQ(mirrowen_cli::RunMirrowen(args, out, err), c.exitCode) << out.str() << err.str();
    for (const std::string& line : c.out) {
        // The search covers the whole output, so an expected piece may span lines, as the CSV
        // header joined to its first row does. The order of the pieces among themselves is not
        // checked.
        EXPECT_NE(out.str().find(line), std::string::npos)
            << "missing: " << line << "\n" << out.str();
    }
    // This makes silence a requirement: chart_written has to list its note, while chart_quiet
    // lists nothing and so proves that -q suppresses it.
    if (c.err.empty()) {
        EXPECT_EQ(err.str(), "");
    }
    for (const std::string& part : c.err) {
        EXPECT_NE(err.str().find(part), std::string::npos) << "missing: " << part << "\n"
                                                           << err.str();
    }
    // A usage error is what is wrong and where the help is, nothing more.
    if (c.exitCode == 2) {
        const std::string text = err.str();
        // End of the first line. An argument echoed with a raw newline would end it too early and
        // fail the check for the "Try" line, which is why the one_line rows expect the newline
        // written as a backslash and an n.
        const std::size_t first = text.find('\n');
        // Has to stop the test here: npos + 1 wraps to 0, and the checks below would then look at
        // the start of the text.
        ASSERT_NE(first, std::string::npos) << text;
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // prefix test.
        EXPECT_EQ(text.rfind("mirrowen", 0), 0u) << text;
        // 13 is the length of "Try 'mirrowen", which leaves the rest of the line free to name a
        // subcommand such as convert.
        EXPECT_EQ(text.compare(first + 1, 13, "Try 'mirrowen"), 0) << text;
        // The second newline has to be the last character. For "a\nb\n" the size is 4 and the
        // second newline is at 3, which passes; a third line, or no final newline, fails.
        EXPECT_EQ(text.find('\n', first + 1), text.size() - 1) << text;
    }
}

// A std::string rather than a literal, so that rows can append to it with +. Joined to
// "\n5000,6744,0.979" it pins that row directly beneath the header.
const std::string kGainsHeader = "setting,temperature,red,green,blue";
// What every command that takes a setting explains.
const std::string kNotKelvin = "is not a temperature in kelvin";

// The lambda at the end turns each row's name into the test's name, so names must be unique and
// hold only letters, digits and underscores. Rows that reach the file system use "@" paths; plain
// names such as "a.bmp" appear where the arguments alone must be refused. Two rows probe the
// 32-bit limit: 2147483648 is one past the maximum and is refused, and the range from 2147483600
// in steps of 40 reaches 2147483640, after which another step would pass 2147483647, so it must
// end there without wrapping.
INSTANTIATE_TEST_SUITE_P(
    Invocations, CommandTest,
    ::testing::Values(
        Invocation{"no_command", {}, 2, {}, {"mirrowen: a command is missing\n",
                                              "Try 'mirrowen --help' for more information.\n"}},
        Invocation{"help", {"--help"}, 0, {"Usage: mirrowen COMMAND", "settings set", "convert"},
                   {}},
        Invocation{"help_command", {"help"}, 0, {"Usage: mirrowen COMMAND", "  or:  mirrowen help"},
                   {}},
        Invocation{"help_of_a_command", {"help", "convert"}, 0, {"Usage: mirrowen convert"}, {}},
        Invocation{"help_of_a_nested_command", {"help", "settings", "set"}, 0,
                   {"Usage: mirrowen settings set", "--file PATH"}, {}},
        Invocation{"help_of_an_unknown_command", {"help", "paint"}, 2, {},
                   {"mirrowen: unknown command 'paint'"}},
        Invocation{"help_of_an_unknown_nested_command", {"help", "settings", "get"}, 2, {},
                   {"mirrowen: no command 'settings get'"}},
        Invocation{"version", {"--version"}, 0, {"mirrowen 1."}, {}},
        Invocation{"version_takes_no_operands", {"--version", "extra"}, 2, {},
                   {"mirrowen: --version takes no other arguments"}},
        Invocation{"command_version", {"convert", "--version"}, 0, {"mirrowen convert 1."}, {}},
        Invocation{"nested_command_version", {"settings", "set", "--version"}, 0,
                   {"mirrowen settings set 1."}, {}},
        Invocation{"command_version_takes_no_operands", {"convert", "--version", "a.bmp"}, 2, {},
                   {"mirrowen convert: --version takes no other arguments",
                    "Try 'mirrowen convert --help'"}},
        Invocation{"unknown_command", {"paint"}, 2, {}, {"unknown command 'paint'"}},
        Invocation{"unknown_option", {"-x"}, 2, {}, {"mirrowen: unknown option '-x'"}},
        Invocation{"unknown_command_on_one_line", {"pa\nint"}, 2, {},
                   {"unknown command 'pa\\nint'"}},
        Invocation{"settings_set_argument_on_one_line", {"settings", "set", "--o\nn"}, 2, {},
                   {"mirrowen settings set: unexpected argument '--o\\nn'",
                    "Try 'mirrowen settings set --help'"}},

        Invocation{"settings_help", {"settings", "--help"}, 0,
                   {"Usage: mirrowen settings [--csv]", "mirrowen settings set"}, {}},
        Invocation{"settings_bad_option", {"settings", "--cct", "5"}, 2, {},
                   {"mirrowen settings: unexpected argument '--cct'"}},
        Invocation{"settings_set_help", {"settings", "set", "--help"}, 0,
                   {"Usage: mirrowen settings set", "--manual N", "--file PATH", kNotKelvin}, {}},
        Invocation{"settings_set_nothing", {"settings", "set"}, 2, {}, {"nothing to set"}},
        Invocation{"settings_set_two_modes", {"settings", "set", "--off", "--auto"}, 2, {},
                   {"exclude each other"}},
        Invocation{"settings_set_manual_zero", {"settings", "set", "--manual", "0"}, 2, {},
                   {"use --off"}},
        Invocation{"settings_set_manual_missing", {"settings", "set", "--manual"}, 2, {},
                   {"--manual takes a whole number"}},
        Invocation{"settings_set_sensor_not_a_number", {"settings", "set", "--sensor", "5k"}, 2,
                   {}, {"--sensor takes a whole number"}},
        Invocation{"settings_set_bad_factors", {"settings", "set", "--factors", "1,1,2"}, 2, {},
                   {"three numbers from 0 to 1"}},
        Invocation{"settings_set_no_file_name", {"settings", "set", "--off", "--file"}, 2, {},
                   {"--file needs a file name"}},
        Invocation{"settings_set_unknown", {"settings", "set", "--on"}, 2, {},
                   {"unexpected argument '--on'"}},
        Invocation{"convert_help", {"convert", "-h"}, 0,
                   {"Usage: mirrowen convert", "--output-dir DIR", kNotKelvin}, {}},
        Invocation{"gains_help", {"gains", "--help"}, 0, {"Usage: mirrowen gains", kNotKelvin}, {}},
        Invocation{"chart_help", {"chart", "--help"}, 0, {"Usage: mirrowen chart"}, {}},
        Invocation{"gains_one_setting_csv",
                   {"gains", "--cct", "5000", "--csv"},
                   0,
                   {kGainsHeader + "\n5000,6744,0.979", ",0.962", ",1\n"},
                   {}},
        Invocation{"gains_zero_applies_nothing", {"gains", "--cct=0", "--csv"}, 0,
                   {kGainsHeader + "\n0,,1,1,1\n"}, {}},
        Invocation{"gains_overflowed_temperature", {"gains", "--cct", "-13000", "--csv"}, 0,
                   {"-13000,-2147483648,0.576"}, {}},
        Invocation{"gains_range_for_people",
                   {"gains", "--from", "4000", "--to", "6000", "--step", "1000"},
                   0,
                   {"setting  temperature (K)", "4000             7101",
                    "5000             6744  0.979220  0.962349  1.000000", "6000"},
                   {}},
        Invocation{"gains_range_stops_at_int32_max",
                   {"gains", "--from", "2147483600", "--to", "2147483647", "--step", "40", "--csv"},
                   0,
                   {"2147483600,6500,1,", "2147483640,6500,1,"},
                   {}},
        Invocation{"gains_step_zero", {"gains", "--step", "0"}, 2, {}, {"--step must be above 0"}},
        Invocation{"gains_reversed_range", {"gains", "--from", "9", "--to", "1"}, 2, {},
                   {"--from must not be above --to"}},
        Invocation{"gains_cct_and_range", {"gains", "--cct", "1", "--to", "9"}, 2, {},
                   {"exclude each other"}},
        Invocation{"gains_cct_not_a_number", {"gains", "--cct", "5k"}, 2, {}, {"whole number"}},
        Invocation{"gains_cct_beyond_32_bits", {"gains", "--cct", "2147483648"}, 2, {},
                   {"whole number"}},
        Invocation{"gains_cct_missing_value", {"gains", "--cct"}, 2, {}, {"--cct needs a value"}},
        Invocation{"chart_no_file", {"chart"}, 2, {}, {"expected one output file"}},
        Invocation{"chart_two_files", {"chart", "a.bmp", "b.bmp"}, 2, {},
                   {"expected one output file"}},
        Invocation{"chart_written", {"chart", "@chart.bmp"}, 0, {},
                   {"wrote the test chart to"}},
        Invocation{"chart_quiet", {"chart", "-q", "@chart.bmp"}, 0, {}, {}},
        Invocation{"chart_to_standard_output", {"chart", "-"}, 0, {"BM"},
                   {"wrote the test chart to standard output"}},
        Invocation{"chart_after_options_end", {"chart", "--", "@--help"}, 0, {},
                   {"--help"}},
        Invocation{"chart_unwritable", {"chart", "@missing/chart.bmp"}, 1, {}, {"cannot write"}},
        Invocation{"convert_one_file", {"convert", "in.bmp"}, 2, {},
                   {"expected the input and the output file"}},
        Invocation{"convert_three_files", {"convert", "a", "b", "c"}, 2, {},
                   {"several inputs need --output-dir DIR"}},
        Invocation{"convert_folder_without_inputs", {"convert", "--output-dir", "@out"}, 2, {},
                   {"expected at least one input file"}},
        Invocation{"convert_standard_input_into_folder",
                   {"convert", "-", "--output-dir", "@out"}, 2, {}, {"has no file name"}},
        Invocation{"convert_bad_factors", {"convert", "a", "b", "--factors", "1,2,1"}, 2, {},
                   {"three numbers from 0 to 1"}},
        Invocation{"convert_two_factors", {"convert", "a", "b", "--factors", "1,1"}, 2, {},
                   {"three numbers from 0 to 1"}},
        Invocation{"convert_nan_factor", {"convert", "a", "b", "--factors", "nan,1,1"}, 2, {},
                   {"three numbers from 0 to 1"}},
        Invocation{"convert_unknown_option", {"convert", "a", "b", "--gamma", "2"}, 2, {},
                   {"unknown option '--gamma'"}},
        Invocation{"convert_missing_source",
                   {"convert", "@none.bmp", "@out.bmp", "--cct", "5000"},
                   1,
                   {},
                   {"mirrowen convert: cannot convert ", "none.bmp' to ",
                    "none.bmp' does not exist"}},
        Invocation{"convert_file_named_like_an_option",
                   {"convert", "--cct", "1", "--", "@-x.bmp", "@out.bmp"},
                   1,
                   {},
                   {"/-x.bmp' to ", "-x.bmp' does not exist"}},
        Invocation{"convert_quiet_failure_still_told",
                   {"convert", "--quiet", "@none.png", "@out.png", "--cct", "1"},
                   1,
                   {},
                   {"cannot convert"}}),
    [](const ::testing::TestParamInfo<Invocation>& p) { return p.param.name; });

}  // namespace
