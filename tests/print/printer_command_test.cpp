// SPDX-License-Identifier: MIT
// mirrowen printer: command lines it refuses before it talks to CUPS, each
// as one line and where the help is (the print-path test runs the rest
// against a real cupsd).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/command/mirrowen_command.h"
#include "job_options.h"

namespace mirrowen_cli {
namespace {

// Arguments as RunMirrowen takes them, beginning with the subcommand and without the program's
// name.
struct UsageCase {
    Arguments args;
    const char* error;  // the whole first line after "mirrowen printer: "
};

TEST(PrinterCommand, WrongCommandLinesAreOneLineAndWhereTheHelpIs) {
    // An option's value may follow as the next argument or behind "=", and both spellings occur
    // here. A missing --follow value gets the same message as a wrong one. The queue name with a
    // line feed is shown as a\nb in escaped form, which keeps the error on one line.
    const UsageCase cases[] = {
        {{"printer"}, "add, set or restore is missing"},
        {{"printer", "remove", "q"}, "unknown action 'remove'"},
        {{"printer", "add", "q"}, "add takes QUEUE and DEVICE-URI"},
        {{"printer", "set", "q", "ipp://printer/ipp/print"}, "set takes QUEUE"},
        {{"printer", "restore"}, "restore takes QUEUE"},
        {{"printer", "add", "q", "ipp://p/ipp/print", "--follow", "sometimes"},
         "--follow takes auto, manual or off"},
        {{"printer", "add", "q", "ipp://p/ipp/print", "--follow"},
         "--follow takes auto, manual or off"},
        {{"printer", "set", "q", "--cct", "6500"}, "--cct goes with --follow manual"},
        {{"printer", "set", "q", "--follow=manual", "--cct=65x"},
         "--cct takes a whole number in the 32-bit range"},
        {{"printer", "set", "q", "--colour"}, "unknown option '--colour'"},
        {{"printer", "set", "q", "--model", "drv:///x.ppd"}, "--model and --ppd go with add"},
        {{"printer", "add", "q", "file:///dev/null", "--model", "a", "--ppd", "b.ppd"},
         "--model and --ppd exclude each other"},
        {{"printer", "add", "q", "file:///dev/null", "--ppd"}, "--ppd takes a PPD file"},
        {{"printer", "restore", "q", "--follow", "off"}, "restore takes no --follow or --cct"},
        {{"printer", "set", "two words"},
         "'two words' is no CUPS queue name (1 to 127 bytes, no spaces, control characters, "
         "/ \\ ? ' \" or #)"},
        {{"printer", "set", "a\nb"},
         "'a\\nb' is no CUPS queue name (1 to 127 bytes, no spaces, control characters, "
         "/ \\ ? ' \" or #)"},
        {{"printer", "add", "q", "no-scheme"}, "'no-scheme' is no device URI"},
        {{"printer", "add", "q", "ipp://p/ipp/print two"},
         "'ipp://p/ipp/print two' is no device URI"},
    };
    for (const UsageCase& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunMirrowen(c.args, out, err), 2) << c.error;
        // Compared as a whole, so a second complaint about the same command line, or any extra
        // output, fails the row.
        EXPECT_EQ(err.str(), std::string("mirrowen printer: ") + c.error +
                                 "\nTry 'mirrowen printer --help' for more information.\n");
        // Errors go to the error stream alone, so a script reading the normal output gets nothing
        // from a refused command.
        EXPECT_EQ(out.str(), "");
    }
    std::ostringstream out;
    std::ostringstream err;
    // One byte more than the 127 a queue name may have. It stands outside the table because only a
    // part of the message is checked, which avoids spelling out the long name.
    EXPECT_EQ(RunMirrowen({"printer", "set", std::string(128, 'q')}, out, err), 2);
    EXPECT_NE(err.str().find("is no CUPS queue name"), std::string::npos);
}

TEST(PrinterCommand, HelpNamesTheActionsAndTheDialogOptions) {
    std::ostringstream out;
    std::ostringstream err;
    // Help that was asked for is a success: exit 0 and the text on the normal output, unlike the
    // refusals above with their 2.
    EXPECT_EQ(RunMirrowen({"printer", "--help"}, out, err), 0);
    // The option names come from the constants in job_options.h, so renaming one there without the
    // help text following makes this fail. They are wrapped in std::string because the braced list
    // needs a single element type.
    for (const std::string& part :
         {std::string("mirrowen printer add QUEUE DEVICE-URI [--model NAME | --ppd FILE]"),
          std::string("mirrowen printer set QUEUE"), std::string("mirrowen printer restore QUEUE"),
          std::string(mirrowen::kFollowPpdOption), std::string(mirrowen::kSettingPpdOption),
          std::string(mirrowen::kFollowOption), std::string(mirrowen::kCctOption)}) {
        EXPECT_NE(out.str().find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace mirrowen_cli
