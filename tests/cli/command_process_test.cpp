// SPDX-License-Identifier: MIT
// The mirrowen program itself: its exit codes, pipes between two of them,
// and the progress bar on a pseudo-terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chart_files.h"
#include "target_program.h"
#include "xdg_environment.h"

#ifndef MIRROWEN_COMMAND
#error "MIRROWEN_COMMAND names the mirrowen program"
#endif

namespace {

std::string Quoted(const std::string& text) {
    EXPECT_EQ(text.find('\''), std::string::npos);
    return "'" + text + "'";
}

// Runs a shell command line; its exit code.
int Shell(const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kMirrowen = mirrowen_test::TargetProgramShell(MIRROWEN_COMMAND);

TEST(CommandProcessTest, ExitCodes) {
    ScratchDirectory dir;
    EXPECT_EQ(Shell(kMirrowen + " convert 2>/dev/null"), 2);
    EXPECT_EQ(Shell(kMirrowen + " convert " + Quoted(dir.File("none.bmp")) + " " +
                    Quoted(dir.File("out.bmp")) + " --cct 1 2>/dev/null"),
              1);
    EXPECT_EQ(Shell(kMirrowen + " chart -q " + Quoted(dir.File("chart.bmp"))), 0);
}

// Standard output carries the image alone, whatever is said on standard
// error, here that the settings cannot be read.
TEST(CommandProcessTest, PipesCarryOnlyTheImage) {
    const mirrowen_test::XdgEnvironment environment;
    mirrowen_test::WriteWholeFile(environment.UserFile(), "not a settings file\n");
    ScratchDirectory dir;
    const std::string out = dir.File("out.bmp");
    const std::string err = dir.File("err.txt");
    ASSERT_EQ(Shell(kMirrowen + " chart - 2>/dev/null | " + kMirrowen + " convert - - > " +
                    Quoted(out) + " 2> " + Quoted(err)),
              0);
    // The defaults that come back when the settings cannot be read.
    EXPECT_EQ(FileBytes(out), ConvertedChartFile(5000, {1, 1, 1}));
    const Bytes said = FileBytes(err);
    const std::string text(said.begin(), said.end());
    EXPECT_NE(text.find("settings not read (result 1009"), std::string::npos) << text;
    EXPECT_NE(text.find("converted standard input to standard output at setting 5000"),
              std::string::npos)
        << text;
}

// Standard input redirected from the output file, by either of its names,
// is refused as a named input that is the output is: the file stays.
TEST(CommandProcessTest, StandardInputThatIsTheOutputIsRefused) {
    ScratchDirectory dir;
    const std::string in = dir.File("in.bmp");
    ASSERT_EQ(Shell(kMirrowen + " chart -q " + Quoted(in)), 0);
    const std::string link = dir.File("link.bmp");
    ASSERT_EQ(::link(in.c_str(), link.c_str()), 0);
    const Bytes before = FileBytes(in);
    const std::string err = dir.File("err.txt");
    for (const std::string& out : {in, link}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(Shell(kMirrowen + " convert --cct 5000 - " + Quoted(out) + " < " + Quoted(in) +
                        " 2> " + Quoted(err)),
                  1);
        const Bytes said = FileBytes(err);
        EXPECT_EQ(std::string(said.begin(), said.end()),
                  "mirrowen convert: cannot convert standard input to " + Quoted(out) +
                      ": the output is the input file itself; write to another file\n");
        EXPECT_EQ(FileBytes(in), before);
    }
    // The same redirect to another file converts.
    const std::string other = dir.File("out.bmp");
    EXPECT_EQ(Shell(kMirrowen + " convert -q --cct 5000 - " + Quoted(other) + " < " + Quoted(in)),
              0);
    EXPECT_EQ(FileBytes(other), ConvertedChartFile(5000, {1, 1, 1}));
}

// Standard error on a pseudo-terminal: the bar is drawn and redrawn.
TEST(CommandProcessTest, ProgressBarOnATerminal) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("a.bmp")}), 0);
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("b.bmp")}), 0);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::string> args = mirrowen_test::TargetProgramArgs(MIRROWEN_COMMAND);
        args.insert(args.end(), {"convert", dir.File("a.bmp"), dir.File("b.bmp"),
                                 "--output-dir", dir.File("out"), "--cct", "1"});
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    std::string shown;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(terminal, chunk, sizeof chunk)) > 0) {
        shown.append(chunk, static_cast<std::size_t>(got));
    }
    close(terminal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_NE(shown.find("\r\x1b[K[>"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1/2  " + dir.File("b.bmp")), std::string::npos) << shown;
    EXPECT_NE(shown.find("converted 2 of 2 files into"), std::string::npos) << shown;
    EXPECT_EQ(FileBytes(dir.File("out/b.bmp")), ConvertedChartFile(1, {1, 1, 1}));
}

}  // namespace
