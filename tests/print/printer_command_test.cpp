// SPDX-License-Identifier: MIT
// mirrowen printer: command lines it refuses before running any CUPS tool
// (the print-path test runs the rest against a real cupsd).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/command/mirrowen_command.h"

namespace mirrowen_cli {
namespace {

struct UsageCase {
    Arguments args;
    const char* errorPart;
};

TEST(PrinterCommand, WrongCommandLinesAreUsageErrors) {
    const UsageCase cases[] = {
        {{"printer"}, "add or set is missing"},
        {{"printer", "remove", "q"}, "unknown action 'remove'"},
        {{"printer", "add", "q"}, "add takes QUEUE and DEVICE-URI"},
        {{"printer", "set", "q", "ipp://printer/ipp/print"}, "set takes QUEUE"},
        {{"printer", "add", "q", "ipp://p/ipp/print", "--follow", "sometimes"},
         "--follow takes auto, manual or off"},
        {{"printer", "add", "q", "ipp://p/ipp/print", "--follow"}, "--follow takes"},
        {{"printer", "set", "q", "--cct", "6500"}, "--cct goes with --follow manual"},
        {{"printer", "set", "q", "--follow=manual", "--cct=65x"}, "--cct takes a whole number"},
        {{"printer", "set", "q", "--colour"}, "unknown option '--colour'"},
        {{"printer", "set", "two words"}, "'two words' is no CUPS queue name"},
        {{"printer", "set", "a/b"}, "is no CUPS queue name"},
        {{"printer", "set", "q#1"}, "is no CUPS queue name"},
        {{"printer", "set", std::string(128, 'q')}, "is no CUPS queue name"},
        {{"printer", "add", "q", "no-scheme"}, "'no-scheme' is no device URI"},
        {{"printer", "add", "q", "ipp://p/ipp/print two"}, "is no device URI"},
    };
    for (const UsageCase& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunMirrowen(c.args, out, err), 2) << c.errorPart;
        EXPECT_NE(err.str().find(c.errorPart), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

TEST(PrinterCommand, HelpNamesBothActions) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunMirrowen({"printer", "--help"}, out, err), 0);
    EXPECT_NE(out.str().find("mirrowen printer add QUEUE DEVICE-URI"), std::string::npos);
    EXPECT_NE(out.str().find("mirrowen printer set QUEUE"), std::string::npos);
}

}  // namespace
}  // namespace mirrowen_cli
