// SPDX-License-Identifier: MIT
// The filter's conventions: its command line, its message lines, and when
// it writes the job's PAGE: lines.
#include <gtest/gtest.h>

#include <string>

#include "filter_arguments.h"
#include "filter_messages.h"
#include "page_log.h"

namespace mirrowen_filter {
namespace {

// Pins down the filter's helpers with fixed inputs: splitting the command line into fields,
// escaping and shortening outside text, and deciding when a PAGE: line is due and what it says.
// The tests share no state. The argument count includes the program name, so six arguments leave
// the input path empty and a seventh supplies it.
TEST(FilterCommandLine, TakesSixOrSevenArguments) {
    const char* six[] = {"mirrowen", "12", "alice", "title", "2", "copies=2"};
    FilterCommandLine line;
    ASSERT_TRUE(ParseFilterCommandLine(6, six, &line));
    EXPECT_EQ(line.copies, "2");
    EXPECT_EQ(line.options, "copies=2");
    EXPECT_EQ(line.inputPath, "");
    const char* seven[] = {"mirrowen", "12", "alice", "title", "1", "", "/spool/d00012-001"};
    // The same object is parsed into again, so the earlier copies=2 must give way to the empty
    // options.
    ASSERT_TRUE(ParseFilterCommandLine(7, seven, &line));
    EXPECT_EQ(line.options, "");
    EXPECT_EQ(line.inputPath, "/spool/d00012-001");
    EXPECT_FALSE(ParseFilterCommandLine(5, six, &line));
    const char* eight[] = {"mirrowen", "12", "alice", "title", "1", "", "a", "b"};
    EXPECT_FALSE(ParseFilterCommandLine(8, eight, &line));
}

// Outside text in a message: one line, cut, control characters escaped.
TEST(FilterMessages, ShowOutsideTextOnOneLineOfBoundedLength) {
    EXPECT_EQ(Shown("plain"), "plain");
    EXPECT_EQ(Shown("a\nSTATE: +x\r\n"), "a\\nSTATE: +x\\r\\n");
    const std::string shown = Shown(std::string(120000, 'x'));
    // The limit applies to the kept text; the three dots come on top of it.
    EXPECT_EQ(shown, std::string(kShownBytes, 'x') + "...");
}

TEST(PageLog, OnlyWhereTheFilterIsTheJobsOnlyFilter) {
    struct Case {
        const char* content;
        const char* final;
        bool counts;
    };
    const Case cases[] = {
        {"image/pwg-raster", "image/pwg-raster", true},
        {"image/urf", "image/urf", true},
        // pdftopdf, rastertopwg or the driver counts these.
        {"application/pdf", "image/pwg-raster", false},
        {"image/pwg-raster", "image/urf", false},
        {"image/png", "application/vnd.cups-raster", false},
        {"application/vnd.cups-raster", "application/vnd.cups-raster", false},
        {nullptr, "image/pwg-raster", false},
        {"image/pwg-raster", nullptr, false},
    };
    for (const Case& c : cases) {
        // Both types must be equal and be PWG or Apple raster; equal CUPS raster types still give
        // false, as does an unset type.
        EXPECT_EQ(CountsPages(c.content, c.final), c.counts)
            << (c.content ? c.content : "(unset)") << " to " << (c.final ? c.final : "(unset)");
    }
    EXPECT_EQ(PageLine(3, "2"), "PAGE: 3 2");
    // A copies value that is empty, zero or not a number counts as 1.
    EXPECT_EQ(PageLine(1, ""), "PAGE: 1 1");
    EXPECT_EQ(PageLine(1, "0"), "PAGE: 1 1");
    EXPECT_EQ(PageLine(1, "two"), "PAGE: 1 1");
}

}  // namespace
}  // namespace mirrowen_filter
