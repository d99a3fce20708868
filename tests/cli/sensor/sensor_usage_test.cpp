// SPDX-License-Identifier: MIT
// The command lines of mirrowen sensor that are wrong: one line saying
// what, the hint to --help, exit 2, and nothing read or written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command/mirrowen_command.h"

namespace {

TEST(SensorUsage, WrongCommandLinesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"sensor", "publish"}, "publish takes --once"},
        {{"sensor", "listen"}, "unknown verb 'listen'"},
        {{"sensor", "run", "--once"}, "--once goes with publish"},
        {{"sensor", "--interval", "5"}, "--interval goes with run or relay"},
        {{"sensor", "run", "--interval", "0"}, "--interval takes a number of seconds"},
        {{"sensor", "run", "--interval", "2s"}, "--interval takes a number of seconds"},
        {{"sensor", "run", "--interval", "nan"}, "--interval takes a number of seconds"},
        {{"sensor", "run", "--interval"}, "--interval takes a number of seconds"},
        {{"sensor", "--iio-root"}, "--iio-root needs a folder"},
        {{"sensor", "publish", "--once", "--file="}, "--file needs a file name"},
        {{"sensor", "--bogus"}, "unexpected argument '--bogus'"},
        {{"sensor", "publish", "--once", "--service"}, "--service goes with run"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(mirrowen_cli::RunMirrowen(c.args, out, err), 2) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("Try 'mirrowen sensor --help'"), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().empty());
    }
}

TEST(SensorUsage, HelpNamesEveryVerb) {
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(mirrowen_cli::RunMirrowen({"help", "sensor"}, out, err), 0);
    for (const char* word : {"publish --once", "sensor run", "--file FILE", "--interval"}) {
        EXPECT_NE(out.str().find(word), std::string::npos) << word;
    }
}

}  // namespace
