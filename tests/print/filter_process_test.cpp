// SPDX-License-Identifier: MIT
// The filter program itself, run as CUPS runs it: its exit status and
// messages, CUPS raster before a driver, the queue's PPD defaults, page
// accounting, an unusable settings file, a cancel (SIGTERM) while it waits
// for input or output, a reader that goes away, and a peak memory that
// follows neither the page's height nor its width.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "job_options.h"
#include "scratch_directory.h"
#include "target_program.h"
#include "test_raster.h"
#if defined(MIRROWEN_TEST_PPD)
#include "test_ppd.h"
#endif

namespace {

using mirrowen::kCctOption;
using mirrowen::kFollowManual;
using mirrowen::kFollowOff;
using mirrowen::kFollowOption;
using mirrowen::kSettingPpdOption;
using mirrowen_test::Bytes;

// Job options by the header's names.
std::string Option(const char* name, const std::string& value) {
    return std::string(name) + "=" + value;
}
std::string Manual(std::int32_t cct) {
    return Option(kFollowOption, kFollowManual) + " " + Option(kCctOption, std::to_string(cct));
}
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
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    // Waits at most `limit`; false if it is still running then.
    bool WaitFor(std::chrono::milliseconds limit, int* code) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                *code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Reads standard error until `text` has come, for at most `limit`;
    // false if it has not come by then, or the filter ended first.
    bool WaitForMessage(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (seen_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd entry = {err_, POLLIN, 0};
            if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[4096];
            const ssize_t got = read(err_, buffer, sizeof buffer);
            if (got <= 0) {
                return false;
            }
            seen_.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Everything written to standard error (after the end).
    std::string Messages() {
        std::string text = seen_;
        char buffer[4096];
        ssize_t got;
        while ((got = read(err_, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    std::string seen_;  // read by WaitForMessage
};

// AddressSanitizer's own memory (its shadow, also of the line buffers that
// libcups allocates and leaves untouched when it reads a header) counts in
// a sanitized filter's peak, which then measures the sanitizer's memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The peak memory in KiB that the filter reports in its last DEBUG line
// (its own VmHWM: the rusage of a spawned child also counts the parent's
// memory before the exec), or -1.
long ReportedPeak(const std::string& messages) {
    const std::string mark = "; peak memory ";
    const std::size_t at = messages.rfind(mark);
    return at == std::string::npos ? -1 : std::atol(messages.c_str() + at + mark.size());
}

class FilterProgram : public testing::Test {
protected:
    FilterProgram() {
        // A filter that ends early closes the pipe this process writes to.
        signal(SIGPIPE, SIG_IGN);
        std::filesystem::create_directory(scratch_.File("tmp"));
        std::filesystem::create_directory(scratch_.File("xdg"));
    }

    // The environment CUPS gives a filter, nothing published.
    std::vector<std::string> Environment(const std::string& finalType = "image/pwg-raster",
                                         const std::string& contentType = "application/pdf") const {
        return {"TMPDIR=" + scratch_.File("tmp"), "XDG_CONFIG_DIRS=" + scratch_.File("xdg"),
                "FINAL_CONTENT_TYPE=" + finalType, "CONTENT_TYPE=" + contentType,
                "PATH=/usr/bin:/bin"};
    }

    // Runs the filter on `input` (standard input, from a file) to a file.
    struct Run {
        int code = -1;
        std::string messages;
        Bytes output;
    };
    Run RunOn(const Bytes& input, const std::vector<std::string>& args,
              const std::vector<std::string>& env) {
        const std::string inPath = WriteInput("run-in", input);
        const std::string outPath = scratch_.File("run-out");
        const int in = OpenRead(inPath);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FilterProcess filter(args, env, in, out);
        close(in);
        close(out);
        Run run;
        run.code = filter.Wait();
        run.messages = filter.Messages();
        run.output = *mirrowen_test::ReadBytes(outPath);
        return run;
    }

    std::string WriteInput(const std::string& name, const Bytes& bytes) const {
        mirrowen_test::WriteBytes(scratch_.File(name), bytes);
        return scratch_.File(name);
    }

    static int OpenRead(const std::string& path) {
        return open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }

    static std::vector<std::string> Args(const std::string& options) {
        return {"7", "alice", "title", "1", options};
    }

    bool TemporaryEmpty() const { return std::filesystem::is_empty(scratch_.File("tmp")); }

    // The filter's own part of a peak it reported (-1: none): under an
    // emulator, what lies above the peak it reports for a page of one pixel
    // (the emulator's memory, which counts as the filter's there, and the
    // filter's start).
    long OwnPeak(long reported) {
        static const long emulated = [this] {
            if (!mirrowen_test::TargetProgramsEmulated()) {
                return 0L;
            }
            const Bytes page = mirrowen_test::WriteRaster(
                {mirrowen_test::PatternPage("srgb_8", 1, 1)}, CUPS_RASTER_WRITE_PWG);
            return ReportedPeak(RunOn(page, Args(Manual(5000)), Environment()).messages);
        }();
        return reported < 0 ? reported : std::max(0L, reported - emulated);
    }

    // What the bounds on the filter's own peak allow beyond it under an
    // emulator: the emulator's own memory (the code it has translated)
    // varies by some megabytes from run to run, more on a loaded machine,
    // and stays in the figure after the baseline is taken off. A line or
    // a page held whole would still be hundreds of megabytes over.
    static long EmulatorSlack() {
        return mirrowen_test::TargetProgramsEmulated() ? 16 * 1024 : 0;
    }

    ScratchDirectory scratch_;
};

TEST_F(FilterProgram, ConvertsAFileArgumentIntoTheFormNamed) {
    const std::vector<RasterPage> pages = {mirrowen_test::PatternPage("srgb_8", 120, 40)};
    const std::string input =
        WriteInput("in.pwg", mirrowen_test::WriteRaster(pages, CUPS_RASTER_WRITE_PWG));
    const std::string output = scratch_.File("out.urf");
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> args = Args(Manual(4200));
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
    std::string options;
    const char* finalType;
    std::string error;      // the start of the ERROR line
    std::size_t pages = 0;  // the whole pages written before it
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
    EXPECT_EQ(messages.find("WARNING:"), std::string::npos) << messages;
    std::vector<RasterPage> pages;
    const bool read = mirrowen_test::ReadRaster(*mirrowen_test::ReadBytes(output), &pages);
    if (c.pages == 0) {
        EXPECT_FALSE(read && !pages.empty());
    } else {
        EXPECT_TRUE(read);
        EXPECT_EQ(pages.size(), c.pages);
    }
    EXPECT_TRUE(TemporaryEmpty());
}

Bytes OnePage() {
    return mirrowen_test::WriteRaster({mirrowen_test::PatternPage("srgb_8", 64, 16)},
                                      CUPS_RASTER_WRITE_PWG);
}

// The first `size` bytes of `bytes`.
Bytes Cut(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + size);
}

// An Apple stream whose page has no resolution, which libcups reads but its
// Apple writer divides by.
Bytes AppleWithoutResolution() {
    Bytes stream = mirrowen_test::WriteRaster({mirrowen_test::PatternPage("srgb_8", 64, 16)},
                                              CUPS_RASTER_WRITE_APPLE);
    std::fill(stream.begin() + 12 + 20, stream.begin() + 12 + 24, 0);  // the resolution
    return stream;
}

// PWG streams of a page that Apple raster cannot hold although libcups
// writes its header there: a colour space Apple raster has no code for
// (which libcups then does not read back), and 1 bit per pixel in a width
// that is no multiple of 8 (which it reads back with lines a byte short).
Bytes PwgOfColourSpace(unsigned space) {
    mirrowen_test::RasterPage page = mirrowen_test::PatternPage("srgb_8", 64, 16);
    std::memcpy(&page.header.cupsColorSpace, &space, sizeof space);
    return mirrowen_test::WriteRaster({page}, CUPS_RASTER_WRITE_PWG);
}

Bytes PwgOneBit() {
    return mirrowen_test::WriteRaster({mirrowen_test::PatternPage("black_1", 61, 16)},
                                      CUPS_RASTER_WRITE_PWG);
}

// A PWG stream whose first header claims more bytes per line than its
// width holds.
Bytes MalformedFirstHeader() {
    Bytes stream = OnePage();
    stream[4 + 395] ^= 0x01;  // the low byte of cupsBytesPerLine
    return stream;
}

// Three PWG pages, the second header's lines of 1 byte, which is no whole
// pixel: a page that cannot be read, and a valid one after it.
Bytes MalformedSecondOfThree() {
    const std::vector<RasterPage> pages = {mirrowen_test::PatternPage("srgb_8", 64, 16, 1),
                                           mirrowen_test::PatternPage("srgb_8", 64, 16, 2),
                                           mirrowen_test::PatternPage("srgb_8", 64, 16, 3)};
    Bytes stream = mirrowen_test::WriteRaster(pages, CUPS_RASTER_WRITE_PWG);
    const std::size_t at = mirrowen_test::WriteRaster({pages[0]}, CUPS_RASTER_WRITE_PWG).size() +
                           offsetof(cups_page_header2_t, cupsBytesPerLine);
    const std::uint8_t one[] = {0, 0, 0, 1};  // big-endian, as PWG raster is
    std::copy(std::begin(one), std::end(one), stream.begin() + static_cast<std::ptrdiff_t>(at));
    return stream;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterRefusals,
    testing::Values(RefusalCase{"MalformedSetting", OnePage(), Option(kCctOption, "abc"),
                                "image/pwg-raster",
                                Option(kCctOption, "abc") + " is not a whole number"},
                    RefusalCase{"MalformedMode", OnePage(), Option(kFollowOption, "sometimes"),
                                "image/pwg-raster",
                                Option(kFollowOption, "sometimes") + " is not off, auto or manual"},
                    RefusalCase{"NotRaster", Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n'},
                                "", "image/pwg-raster", "the input is not a raster stream"},
                    RefusalCase{"NoPages", mirrowen_test::WriteRaster({}, CUPS_RASTER_WRITE_PWG),
                                "", "image/pwg-raster", "no pages found"},
                    RefusalCase{"MalformedHeader", MalformedFirstHeader(), "", "image/pwg-raster",
                                "the header of page 1 is malformed"},
                    RefusalCase{"CutHeader", Cut(OnePage(), 900), "", "image/pwg-raster",
                                "the stream ends inside the header of page 1"},
                    RefusalCase{"AppleWithoutResolution", AppleWithoutResolution(), "", "image/urf",
                    "the header of page 1 has no vertical resolution"},
                    RefusalCase{"ColourSpaceAppleHasNot", PwgOfColourSpace(240), "", "image/urf",
                                "the header of page 1 cannot be written as Apple raster so that "
                                "it reads back alike"},
                    RefusalCase{"OneBitToApple", PwgOneBit(), "", "image/urf",
                                "the header of page 1 cannot be written as Apple raster so that "
                                "it reads back alike"},
        RefusalCase{"PageCutShort", Cut(OnePage(), OnePage().size() - 40), "",
                                "image/pwg-raster", "page 1 ends before its last line"},
                    // Pages lost after one written are no success either.
                    RefusalCase{"MalformedLaterHeader", MalformedSecondOfThree(), "",
                                "image/pwg-raster", "the header of page 2 is malformed", 1}),
    [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

// SIGTERM while the filter waits for more input, or for a reader that does
// not read: it ends within a second with status 1, not by the signal,
// leaving nothing in TMPDIR.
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
        const bool ended = filter.WaitFor(std::chrono::seconds(1), &code);
        close(inPipe[1]);
        close(outPipe[0]);
        writer.join();
        ASSERT_TRUE(ended) << "still running 1 s after SIGTERM";
        EXPECT_EQ(code, 1);
        const std::string messages = filter.Messages();
        EXPECT_NE(messages.find("DEBUG: cancelled"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("ERROR:"), std::string::npos) << messages;
        EXPECT_TRUE(TemporaryEmpty());
    }
}

// A PWG job of `pages` pages that is long to convert but small: pages of
// 10000 x 10000 pixels, each line a blank rest, one line to a group.
Bytes LongJob(unsigned pages) {
    RasterPage page = mirrowen_test::PatternPage("srgb_8", 1, 1);
    page.header.cupsWidth = 10000;
    page.header.cupsHeight = 10000;
    page.header.cupsBytesPerLine = 3 * 10000;
    page.pixels.clear();
    const Bytes headed = mirrowen_test::WriteRaster({page}, CUPS_RASTER_WRITE_PWG);
    Bytes stream = mirrowen_test::WriteRaster({}, CUPS_RASTER_WRITE_PWG);
    for (unsigned p = 0; p < pages; ++p) {
        stream.insert(stream.end(), headed.begin() + 4,
                      headed.begin() + 4 + sizeof(cups_page_header2_t));
        for (unsigned line = 0; line < page.header.cupsHeight; ++line) {
            stream.insert(stream.end(), {0, 0x80});
        }
    }
    return stream;
}

// SIGTERM while the filter reads a file and writes a file or a device (a
// file: queue, cupsfilter > out), where no read or write ever waits: it
// stops between bands all the same. And a FIFO named as the input whose
// writer never comes: the filter waits for it where a cancel is let in,
// not in the open. Each ends within a second, with status 1.
TEST_F(FilterProgram, CancelEndsTheJobWhereNothingWaits) {
    const std::string job = WriteInput("long.pwg", LongJob(30));
    const std::string fifo = scratch_.File("input.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string inputArgument;  // "": the job on standard input
        std::string output;
        const char* before;  // the message that the signal waits for
    };
    const Case cases[] = {
        {"a file argument to a file", job, scratch_.File("out"), "DEBUG: page 1:"},
        {"standard input to a device", "", "/dev/null", "DEBUG: page 1:"},
        {"a FIFO argument without a writer", fifo, scratch_.File("out"),
         "DEBUG: colour follow at setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = Args(Manual(5000));
        if (!c.inputArgument.empty()) {
            args.push_back(c.inputArgument);
        }
        const int in = OpenRead(c.inputArgument.empty() ? job : "/dev/null");
        const int out = open(c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FilterProcess filter(args, Environment(), in, out);
        close(in);
        close(out);
        ASSERT_TRUE(filter.WaitForMessage(c.before, std::chrono::seconds(30)))
            << filter.Messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        filter.Signal(SIGTERM);
        int code = 0;
        ASSERT_TRUE(filter.WaitFor(std::chrono::seconds(1), &code))
            << "still running 1 s after SIGTERM";
        EXPECT_EQ(code, 1);
        const std::string messages = filter.Messages();
        EXPECT_NE(messages.find("DEBUG: cancelled"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("ERROR:"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("page 30:"), std::string::npos) << messages;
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
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's shadow memory counts in the peak";
    }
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
        FilterProcess filter(Args(Manual(5000)), Environment(), in, out);
        close(in);
        close(out);
        EXPECT_EQ(filter.Wait(), 0);
        return OwnPeak(ReportedPeak(filter.Messages()));
    };
    const long small = peak(496, 702);
    const long large = peak(4960, 7016);
    RecordProperty("peak_kilobytes_small", std::to_string(small));
    RecordProperty("peak_kilobytes_large", std::to_string(large));
    EXPECT_GE(small, 0);
    EXPECT_LT(large, 16 * 1024 + EmulatorSlack());
    EXPECT_LT(large - small, 2 * 1024 + EmulatorSlack())
        << "peak " << small << " KiB for 1 MB, " << large << " KiB for 104 MB";
}

// CUPS raster before a driver (FINAL_CONTENT_TYPE application/vnd.cups-raster,
// CONTENT_TYPE the document's): written in the form it came in, whatever
// CONTENT_TYPE says.
TEST_F(FilterProgram, WritesCupsRasterInTheFormItCameIn) {
    const std::vector<RasterPage> pages = {mirrowen_test::PatternPage("rgb_8", 90, 30, 1),
                                           mirrowen_test::PatternPage("sgray_8", 90, 30, 2)};
    for (const cups_mode_t mode : {CUPS_RASTER_WRITE_COMPRESSED, CUPS_RASTER_WRITE}) {
        const Bytes input = mirrowen_test::WriteRaster(pages, mode);
        const Run run = RunOn(input, Args(Manual(3000)),
                              Environment("application/vnd.cups-raster", "image/png"));
        ASSERT_EQ(run.code, 0) << run.messages;
        ASSERT_GE(run.output.size(), 4u);
        EXPECT_TRUE(std::equal(input.begin(), input.begin() + 4, run.output.begin()));
        std::vector<RasterPage> got;
        ASSERT_TRUE(mirrowen_test::ReadRaster(run.output, &got));
        std::vector<RasterPage> sent;
        ASSERT_TRUE(mirrowen_test::ReadRaster(input, &sent));
        ASSERT_EQ(got.size(), 2u);
        RasterPage expected;
        ASSERT_TRUE(mirrowen_test::ConvertedPage(sent[0], 3000, {0, 0, 0}, &expected));
        EXPECT_TRUE(got[0].pixels == expected.pixels);
        EXPECT_TRUE(got[1].pixels == sent[1].pixels);
        EXPECT_NE(run.messages.find("INFO: gray pages pass unchanged"), std::string::npos);
    }
}

// Every ERROR, WARNING and INFO line is one line, outside text cut and its
// control characters escaped: a value with newlines writes no line of its
// own (STATE:, PPD:) to CUPS.
TEST_F(FilterProgram, MessagesStayOneLineOfBoundedLength) {
    const std::string options[] = {
        Option(kCctOption, std::string(120000, '7') + "x"),
        Option(kFollowOption, "'on\nSTATE: +media-empty-error\nPPD: *DefaultX: Y'"),
        Option(kSettingPpdOption, "'Custom.1\rPAGE: 1 99'"),
    };
    for (const std::string& option : options) {
        const Run run = RunOn(OnePage(), Args(option), Environment());
        EXPECT_EQ(run.code, 1);
        std::size_t lines = 0;
        for (std::size_t start = 0; start < run.messages.size();) {
            const std::size_t end = run.messages.find('\n', start);
            const std::string line = run.messages.substr(start, end - start);
            EXPECT_LT(line.size(), 300u) << line.substr(0, 300);
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
            EXPECT_TRUE(line.rfind("ERROR: ", 0) == 0 || line.rfind("DEBUG: ", 0) == 0 ||
                        line.rfind("WARNING: ", 0) == 0 || line.rfind("INFO: ", 0) == 0)
                << line;
            ++lines;
            start = end == std::string::npos ? run.messages.size() : end + 1;
        }
        EXPECT_EQ(lines, 1u) << run.messages.substr(0, 500);
    }
}

// Data after the last page: the pages print, a WARNING says how much was
// left out.
TEST_F(FilterProgram, TrailingDataIsAWarning) {
    Bytes input = OnePage();
    const std::string tail = "trailing garbage";
    input.insert(input.end(), tail.begin(), tail.end());
    const Run run = RunOn(input, Args(Option(kFollowOption, kFollowOff)), Environment());
    EXPECT_EQ(run.code, 0) << run.messages;
    EXPECT_NE(run.messages.find("WARNING: 16 byte(s) after page 1 begin no page"),
              std::string::npos)
        << run.messages;
    std::vector<RasterPage> got;
    ASSERT_TRUE(mirrowen_test::ReadRaster(run.output, &got));
    EXPECT_EQ(got.size(), 1u);
}

// PAGE: lines where no other program of the job counts pages: the job's
// document is the printer's raster itself.
TEST_F(FilterProgram, CountsPagesWhereItIsTheOnlyFilter) {
    const Bytes input =
        mirrowen_test::WriteRaster({mirrowen_test::PatternPage("srgb_8", 30, 10, 1),
                                    mirrowen_test::PatternPage("srgb_8", 30, 10, 2)},
                                   CUPS_RASTER_WRITE_PWG);
    const std::vector<std::string> args = {"7", "alice", "title", "2", ""};
    const Run only = RunOn(input, args, Environment("image/pwg-raster", "image/pwg-raster"));
    EXPECT_EQ(only.code, 0) << only.messages;
    EXPECT_NE(only.messages.find("\nPAGE: 1 2\n"), std::string::npos) << only.messages;
    EXPECT_NE(only.messages.find("\nPAGE: 2 2\n"), std::string::npos) << only.messages;
    const Run afterPdftopdf =
        RunOn(input, args, Environment("image/pwg-raster", "application/pdf"));
    EXPECT_EQ(afterPdftopdf.code, 0) << afterPdftopdf.messages;
    EXPECT_EQ(afterPdftopdf.messages.find("PAGE:"), std::string::npos) << afterPdftopdf.messages;
}

#if defined(MIRROWEN_TEST_PPD)
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The defaults of a PPD as mirrowen printer writes it count as the job's
// options where the job gives none; mirrowen-cct wins over MirrowenSetting.
TEST_F(FilterProgram, FollowsTheDefaultsOfTheQueuesPpd) {
    const std::string ppd = scratch_.File("queue.ppd");
    mirrowen_test::WriteBytes(ppd,
                              AsBytes(mirrowen_test::DriverPpd({"manual", true, 4200}, "RGB")));
    const RasterPage page = mirrowen_test::PatternPage("srgb_8", 50, 20, 4);
    const Bytes input = mirrowen_test::WriteRaster({page}, CUPS_RASTER_WRITE_PWG);
    std::vector<std::string> env = Environment();
    env.push_back("PPD=" + ppd);
    struct Case {
        std::string options;
        std::int32_t cct;
    };
    for (const Case& c :
         {Case{"", 4200}, Case{Option(kSettingPpdOption, "3000"), 3000},
          Case{Option(kSettingPpdOption, "Custom.3000") + " " + Option(kCctOption, "6000"),
               6000}}) {
        const Run run = RunOn(input, Args(c.options), env);
        ASSERT_EQ(run.code, 0) << run.messages;
        std::vector<RasterPage> got;
        ASSERT_TRUE(mirrowen_test::ReadRaster(run.output, &got));
        RasterPage expected;
        ASSERT_TRUE(mirrowen_test::ConvertedPage(page, c.cct, {0, 0, 0}, &expected));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].pixels == expected.pixels) << c.options;
    }
    // A gray colour model by default: unchanged, and the INFO line says why.
    mirrowen_test::WriteBytes(ppd,
                              AsBytes(mirrowen_test::DriverPpd({"manual", true, 5000}, "KGray")));
    const Run gray = RunOn(input, Args(""), env);
    ASSERT_EQ(gray.code, 0) << gray.messages;
    std::vector<RasterPage> got;
    ASSERT_TRUE(mirrowen_test::ReadRaster(gray.output, &got));
    EXPECT_TRUE(got.at(0).pixels == page.pixels);
    EXPECT_NE(gray.messages.find("INFO: " + Option(mirrowen::kColorModelOption, "KGray") +
                                 " prints gray"),
              std::string::npos)
        << gray.messages;
}

// A queue default that the filter cannot use does not stop every job: one
// WARNING names the PPD line, and the pages pass unchanged. A setting
// outside 32 bits is never wrapped into one, nor one that is no number
// read as 0.
TEST_F(FilterProgram, AnUnusableQueueDefaultIsAWarning) {
    const std::string ppd = scratch_.File("queue.ppd");
    const std::string manual = mirrowen_test::DriverPpd({"manual", true, 4200}, "RGB");
    const RasterPage page = mirrowen_test::PatternPage("srgb_8", 50, 20, 6);
    const Bytes input = mirrowen_test::WriteRaster({page}, CUPS_RASTER_WRITE_PWG);
    std::vector<std::string> env = Environment();
    env.push_back("PPD=" + ppd);
    const std::string setting = std::string("*Default") + kSettingPpdOption + ": ";
    const std::string follow = std::string("*Default") + mirrowen::kFollowPpdOption + ": ";
    struct Case {
        std::string line;  // in the PPD
        std::string becomes;
    };
    for (const Case& c : {Case{setting + "Custom.4200", setting + "Custom.99999999999"},
                          Case{setting + "Custom.4200", setting + "Custom.abc"},
                          Case{follow + "Manual", follow + "Sometimes"}}) {
        SCOPED_TRACE(c.becomes);
        std::string text = manual;
        const std::size_t at = text.find(c.line + "\n");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, c.line.size(), c.becomes);
        mirrowen_test::WriteBytes(ppd, AsBytes(text));
        const Run run = RunOn(input, Args(""), env);
        ASSERT_EQ(run.code, 0) << run.messages;
        const std::string warning = "WARNING: the PPD's line " + c.becomes + " is not ";
        const std::size_t found = run.messages.find(warning);
        EXPECT_NE(found, std::string::npos) << run.messages;
        EXPECT_EQ(run.messages.find("WARNING:", found + 1), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find("; the pages pass unchanged"), std::string::npos);
        std::vector<RasterPage> got;
        ASSERT_TRUE(mirrowen_test::ReadRaster(run.output, &got));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].pixels == page.pixels);
    }
}
#endif

// A PPD that is no regular file is refused at once, with a WARNING, and
// the job prints without its defaults: a FIFO (whose open would wait for a
// writer for ever, SIGTERM held back), a link to one, a folder.
TEST_F(FilterProgram, APpdThatIsNoRegularFileIsRefusedAtOnce) {
    const std::string fifo = scratch_.File("queue.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = scratch_.File("link.ppd");
    std::filesystem::create_symlink(fifo, link);
    const std::string folder = scratch_.File("folder.ppd");
    std::filesystem::create_directory(folder);
    const std::string input = WriteInput("in.pwg", OnePage());
    for (const std::string& ppd : {folder, fifo, link}) {
        SCOPED_TRACE(ppd);
        std::vector<std::string> env = Environment();
        env.push_back("PPD=" + ppd);
        const int in = OpenRead(input);
        const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
        FilterProcess filter(Args(Option(kFollowOption, kFollowOff)), env, in, out);
        close(in);
        close(out);
        int code = -1;
        ASSERT_TRUE(filter.WaitFor(std::chrono::seconds(10), &code)) << "still opening the PPD";
        EXPECT_EQ(code, 0);
        const std::string messages = filter.Messages();
        EXPECT_NE(messages.find("WARNING: cannot read the PPD " + ppd +
                                ": it is not a regular file; its option defaults are not"),
                  std::string::npos)
            << messages;
    }
}

// Automatic mode with a machine-wide settings file it cannot use: the job
// prints, unchanged as the library's rules give, and a WARNING names the
// file and the fault.
TEST_F(FilterProgram, AnUnusableSettingsFileIsAWarning) {
    const std::string file = scratch_.File("xdg") + "/mirrowen/system.reg";
    std::filesystem::create_directories(file);  // a directory where the file belongs
    const RasterPage page = mirrowen_test::PatternPage("srgb_8", 50, 20, 5);
    const Run run =
        RunOn(mirrowen_test::WriteRaster({page}, CUPS_RASTER_WRITE_PWG), Args(""), Environment());
    ASSERT_EQ(run.code, 0) << run.messages;
    EXPECT_NE(run.messages.find("WARNING: automatic colour follow cannot use " + file +
                                ": it is a directory"),
              std::string::npos)
        << run.messages;
    EXPECT_EQ(run.messages.find("converted"), std::string::npos) << run.messages;
    std::vector<RasterPage> got;
    ASSERT_TRUE(mirrowen_test::ReadRaster(run.output, &got));
    EXPECT_TRUE(got.at(0).pixels == page.pixels);
}

// A 10 MB job whose one line claims 333 million pixels (1 GB): read and
// converted in pieces, within the filter's usual peak.
TEST_F(FilterProgram, PeakMemoryDoesNotFollowTheLineWidth) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's shadow memory counts in the peak";
    }
    RasterPage page = mirrowen_test::PatternPage("srgb_8", 1, 1);
    const unsigned width = 333333333;
    page.header.cupsWidth = width;
    page.header.cupsHeight = 1;
    page.header.cupsBytesPerLine = 3 * width;
    page.pixels.clear();
    Bytes input = mirrowen_test::WriteRaster({}, CUPS_RASTER_WRITE_PWG);
    Bytes header;
    {
        // The header as libcups writes it, then runs of 128 pixels.
        Bytes headed = mirrowen_test::WriteRaster({page}, CUPS_RASTER_WRITE_PWG);
        header.assign(headed.begin() + 4, headed.begin() + 4 + sizeof(cups_page_header2_t));
    }
    input.insert(input.end(), header.begin(), header.end());
    input.push_back(0);  // one line
    for (unsigned done = 0; done < width; done += 128) {
        const unsigned run = std::min(128u, width - done);
        input.push_back(static_cast<std::uint8_t>(run - 1));
        input.push_back(static_cast<std::uint8_t>(done >> 7));
        input.push_back(static_cast<std::uint8_t>(done >> 15));
        input.push_back(0x80);
    }
    ASSERT_GT(input.size(), 10000000u);
    const std::string inPath = WriteInput("wide.pwg", input);
    const int in = OpenRead(inPath);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    FilterProcess filter(Args(Manual(5000)), Environment(), in, out);
    close(in);
    close(out);
    EXPECT_EQ(filter.Wait(), 0);
    const long peak = OwnPeak(ReportedPeak(filter.Messages()));
    RecordProperty("peak_kilobytes_wide_line", std::to_string(peak));
    EXPECT_GE(peak, 0);
    EXPECT_LT(peak, 16 * 1024 + EmulatorSlack());
}

}  // namespace
