// SPDX-License-Identifier: MIT
// The filter program itself, run as CUPS runs it: its exit status and
// messages, a cancel (SIGTERM) while it waits for input or output, a reader
// that goes away, and a peak memory that does not grow with the page.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_directory.h"
#include "target_program.h"
#include "test_raster.h"

namespace {

using mirrowen_test::Bytes;
using mirrowen_test::RasterPage;
using mirrowen_test::ScratchDirectory;

// A running filter with its standard streams on pipes or files.
class FilterProcess {
public:
    // `input` and `output`: descriptors for standard input and output.
    FilterProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  int input, int output) {
        int errPipe[2];
        if (pipe2(errPipe, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        std::vector<std::string> argv = mirrowen_test::TargetProgramArgs(MIRROWEN_FILTER_PROGRAM);
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> argp;
        for (std::string& arg : argv) {
            argp.push_back(arg.data());
        }
        argp.push_back(nullptr);
        std::vector<std::string> envCopy = env;
        std::vector<char*> envp;
        for (std::string& variable : envCopy) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
        const int spawned =
            posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(errPipe[1]);
        if (spawned != 0) {
            close(errPipe[0]);
            throw std::runtime_error("cannot run the filter");
        }
        err_ = errPipe[0];
    }
    ~FilterProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (err_ >= 0) {
            close(err_);
        }
    }

    void Signal(int signal) { kill(pid_, signal); }

    // Waits for the end; the exit code, or -signal when a signal ended it.
    int Wait() {
        int status = 0;
        while (wait4(pid_, &status, 0, &usage_) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    // Waits at most `limit`; false if it is still running then.
    bool WaitFor(std::chrono::milliseconds limit, int* code) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = wait4(pid_, &status, WNOHANG, &usage_);
            if (done == pid_) {
                pid_ = -1;
                *code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Everything written to standard error (after the end).
    std::string Messages() {
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = read(err_, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

    long PeakKilobytes() const { return usage_.ru_maxrss; }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    rusage usage_{};
};

class FilterProgram : public testing::Test {
protected:
    FilterProgram() {
        // A filter that ends early closes the pipe this process writes to.
        signal(SIGPIPE, SIG_IGN);
        std::filesystem::create_directory(scratch_.File("tmp"));
        std::filesystem::create_directory(scratch_.File("xdg"));
    }

    // The environment CUPS gives a filter, nothing published.
    std::vector<std::string> Environment(const std::string& finalType = "image/pwg-raster") const {
        return {"TMPDIR=" + scratch_.File("tmp"), "XDG_CONFIG_DIRS=" + scratch_.File("xdg"),
                "FINAL_CONTENT_TYPE=" + finalType, "CONTENT_TYPE=application/pdf",
                "PATH=/usr/bin:/bin"};
    }

    std::string WriteInput(const std::string& name, const Bytes& bytes) const {
        mirrowen_test::WriteBytes(scratch_.File(name), bytes);
        return scratch_.File(name);
    }

    static int OpenRead(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

    static std::vector<std::string> Args(const std::string& options) {
        return {"7", "alice", "title", "1", options};
    }

    bool TemporaryEmpty() const { return std::filesystem::is_empty(scratch_.File("tmp")); }

    ScratchDirectory scratch_;
};

TEST_F(FilterProgram, ConvertsAFileArgumentIntoTheFormNamed) {
    const std::vector<RasterPage> pages = {mirrowen_test::PatternPage("srgb_8", 120, 40)};
    const std::string input = WriteInput("in.pwg", mirrowen_test::WriteRaster(pages, CUPS_RASTER_WRITE_PWG));
    const std::string output = scratch_.File("out.urf");
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> args = Args("mirrowen-color-follow=manual mirrowen-cct=4200");
    args.push_back(input);
    FilterProcess filter(args, Environment("image/urf"), in, out);
    close(in);
    close(out);
    EXPECT_EQ(filter.Wait(), 0) << filter.Messages();
    const Bytes written = *mirrowen_test::ReadBytes(output);
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 7), "UNIRAST");
    std::vector<RasterPage> got;
    ASSERT_TRUE(mirrowen_test::ReadRaster(written, &got));
    ASSERT_EQ(got.size(), 1u);
    RasterPage expected;
    ASSERT_TRUE(mirrowen_test::ConvertedPage(pages[0], 4200, {0, 0, 0}, &expected));
    EXPECT_TRUE(got[0].pixels == expected.pixels);
    EXPECT_TRUE(TemporaryEmpty());
}

struct RefusalCase {
    const char* name;
    Bytes input;
    const char* options;
    const char* finalType;
    const char* error;  // the start of the ERROR line
};

// Test names show the case, not its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class FilterRefusals : public FilterProgram, public testing::WithParamInterface<RefusalCase> {};

TEST_P(FilterRefusals, FailWithAnErrorLineAndNoPages) {
    const RefusalCase& c = GetParam();
    const std::string input = WriteInput("in", c.input);
    const std::string output = scratch_.File("out");
    const int in = OpenRead(input);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FilterProcess filter(Args(c.options), Environment(c.finalType), in, out);
    close(in);
    close(out);
    EXPECT_EQ(filter.Wait(), 1);
    const std::string messages = filter.Messages();
    EXPECT_NE(messages.find(std::string("ERROR: ") + c.error), std::string::npos) << messages;
    std::vector<RasterPage> pages;
    EXPECT_FALSE(mirrowen_test::ReadRaster(*mirrowen_test::ReadBytes(output), &pages) &&
                 !pages.empty());
    EXPECT_TRUE(TemporaryEmpty());
}

Bytes OnePage() {
    return mirrowen_test::WriteRaster({mirrowen_test::PatternPage("srgb_8", 64, 16)},
                                      CUPS_RASTER_WRITE_PWG);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterRefusals,
    testing::Values(
        RefusalCase{"MalformedSetting", OnePage(), "mirrowen-cct=abc", "image/pwg-raster",
                    "mirrowen-cct=abc is not a whole number"},
        RefusalCase{"MalformedMode", OnePage(), "mirrowen-color-follow=sometimes",
                    "image/pwg-raster", "mirrowen-color-follow=sometimes is not off, auto or manual"},
        RefusalCase{"NoRasterForm", OnePage(), "", "application/pdf",
                    "neither FINAL_CONTENT_TYPE nor CONTENT_TYPE"},
        RefusalCase{"NotRaster", Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n'}, "",
                    "image/pwg-raster", "the input is not a raster stream"},
        RefusalCase{"NoPages", mirrowen_test::WriteRaster({}, CUPS_RASTER_WRITE_PWG), "",
                    "image/pwg-raster", "no pages found"}),
    [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

// SIGTERM while the filter waits for more input, or for its reader: it
// ends at once with status 1, not by the signal, leaving nothing in TMPDIR.
TEST_F(FilterProgram, CancelWhileWaitingEndsCleanly) {
    const Bytes stream = mirrowen_test::WriteRaster(
        {mirrowen_test::PatternPage("srgb_8", 1500, 1500, 7)}, CUPS_RASTER_WRITE_PWG);
    for (const bool waitsForReader : {false, true}) {
        SCOPED_TRACE(waitsForReader ? "waiting to write" : "waiting to read");
        int inPipe[2];
        int outPipe[2];
        ASSERT_EQ(pipe2(inPipe, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
        // Half the stream with the output going away freely, or all of it
        // with nobody reading the output.
        const int sink = waitsForReader ? outPipe[1] : open("/dev/null", O_WRONLY | O_CLOEXEC);
        FilterProcess filter(Args(""), Environment(), inPipe[0], sink);
        close(inPipe[0]);
        close(outPipe[1]);
        if (!waitsForReader) {
            close(sink);
        }
        const std::size_t part = waitsForReader ? stream.size() : stream.size() / 2;
        std::thread writer([&] {
            std::size_t done = 0;
            while (done < part) {
                const ssize_t put = write(inPipe[1], stream.data() + done, part - done);
                if (put <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(put);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        filter.Signal(SIGTERM);
        int code = 0;
        const bool ended = filter.WaitFor(std::chrono::seconds(5), &code);
        close(inPipe[1]);
        close(outPipe[0]);
        writer.join();
        ASSERT_TRUE(ended) << "still running 5 s after SIGTERM";
        EXPECT_EQ(code, 1);
        const std::string messages = filter.Messages();
        EXPECT_NE(messages.find("DEBUG: cancelled"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("ERROR:"), std::string::npos) << messages;
        EXPECT_TRUE(TemporaryEmpty());
    }
}

// The next filter went away: an ERROR line and status 1, not death by
// SIGPIPE.
TEST_F(FilterProgram, ReaderGoneFailsTheJob) {
    const std::string input = WriteInput("in.pwg", OnePage());
    int outPipe[2];
    ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
    close(outPipe[0]);
    const int in = OpenRead(input);
    FilterProcess filter(Args(""), Environment(), in, outPipe[1]);
    close(in);
    close(outPipe[1]);
    EXPECT_EQ(filter.Wait(), 1);
    const std::string messages = filter.Messages();
    EXPECT_NE(messages.find("Broken pipe"), std::string::npos) << messages;
}

// Peak memory for an A4 page at 600 dpi (104 MB of pixels) against a page
// of a hundredth of that, in the same run: the pass streams in bands.
TEST_F(FilterProgram, PeakMemoryDoesNotGrowWithThePage) {
    auto peak = [&](unsigned width, unsigned height) {
        // Runs of 16 equal pixels and repeated lines keep the file small.
        RasterPage page = mirrowen_test::PatternPage("srgb_8", 16, 1);
        page.header.cupsWidth = width;
        page.header.cupsHeight = height;
        page.header.cupsBytesPerLine = 3 * width;
        const std::string path = scratch_.File("page.pwg");
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
        EXPECT_TRUE(cupsRasterWriteHeader2(raster, &page.header));
        Bytes line(3 * width);
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                for (unsigned c = 0; c < 3; ++c) {
                    line[3 * x + c] = static_cast<std::uint8_t>((x / 16 + y / 4) * (c + 1));
                }
            }
            cupsRasterWritePixels(raster, line.data(), static_cast<unsigned>(line.size()));
        }
        cupsRasterClose(raster);
        close(fd);
        const int in = OpenRead(path);
        const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
        FilterProcess filter(Args("mirrowen-color-follow=manual mirrowen-cct=5000"), Environment(),
                             in, out);
        close(in);
        close(out);
        EXPECT_EQ(filter.Wait(), 0) << filter.Messages();
        return filter.PeakKilobytes();
    };
    const long small = peak(496, 702);
    const long large = peak(4960, 7016);
    RecordProperty("peak_kilobytes_small", std::to_string(small));
    RecordProperty("peak_kilobytes_large", std::to_string(large));
    EXPECT_LT(large - small, 4 * 1024) << "peak " << small << " KiB for 1 MB, " << large
                                       << " KiB for 104 MB";
}

}  // namespace
