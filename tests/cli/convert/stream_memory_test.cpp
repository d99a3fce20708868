// SPDX-License-Identifier: MIT
// The mirrowen program on images larger than what it may hold, outside
// Windows: a tall image goes through every format's decoder and encoder
// with a peak resident size (getrusage's ru_maxrss of the child) far below
// the image's own size, and images above the pixel limit are refused at
// once, whatever few bytes declare them.
//
// The figures count only in a build that is neither sanitised nor run
// under valgrind (the sanitizers' shadow memory and a debug build change
// them): there the images are small and only the results are checked. A
// child's ru_maxrss starts from its parent's size when it was made, so the
// test process holds no image itself.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chart_files.h"
#include "target_program.h"
#include "test_bitmap.h"

#ifndef MIRROWEN_COMMAND
#error "MIRROWEN_COMMAND names the mirrowen program"
#endif

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(MIRROWEN_SMALL_IMAGES)
constexpr bool kFiguresCount = false;
#else
constexpr bool kFiguresCount = true;
#endif

// The tall image: as wide as a page at 100 dpi and many pages tall, about
// 60 MB of pixels; small where the figures do not count.
constexpr std::int32_t kWidth = kFiguresCount ? 1000 : 64;
constexpr std::int32_t kHeight = kFiguresCount ? 20000 : 600;
constexpr long kMaxPeakKilobytes = 64 * 1024;

struct Outcome {
    int code = -1;
    long peakKilobytes = 0;  // ru_maxrss
    double seconds = 0;
    std::string err;
};

// Runs mirrowen with `args`: standard input from what `feed` writes to the
// descriptor it gets (nothing when there is no feed), standard output to
// /dev/null, standard error kept.
Outcome RunProgram(const ScratchDirectory& dir, std::vector<std::string> args,
                   const std::function<void(int)>& feed = nullptr) {
    Outcome outcome;
    int input[2];
    if (pipe(input) != 0) {
        return outcome;
    }
    const std::string errFile = dir.File("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Through the emulator of a cross build.
    const std::vector<std::string> command = mirrowen_test::TargetProgramArgs(MIRROWEN_COMMAND);
    args.insert(args.begin(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        return outcome;
    }
    if (feed) {
        // A child that stops reading early must not kill the test.
        signal(SIGPIPE, SIG_IGN);
        feed(input[1]);
    }
    close(input[1]);
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        outcome.code = WEXITSTATUS(status);
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peakKilobytes = usage.ru_maxrss;
    const Bytes err = FileBytes(errFile);
    outcome.err.assign(err.begin(), err.end());
    return outcome;
}

// The program's own part of the peak of `outcome`: under an emulator, what
// lies above the peak of `mirrowen --version` (the emulator's memory, which
// counts as the program's there, and the program's start).
long OwnPeakKilobytes(const ScratchDirectory& dir, const Outcome& outcome) {
    static const long emulated =
        mirrowen_test::TargetProgramsEmulated() ? RunProgram(dir, {"--version"}).peakKilobytes : 0;
    return std::max(0L, outcome.peakKilobytes - emulated);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = write(fd, data, size);
        if (wrote <= 0) {
            return false;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// A top-down 24-bit bitmap of `width` x `height`, written a row at a time:
// each row one colour, changing every 64 rows, so that the files made from
// it stay small.
void FeedTallBitmap(int fd, std::int32_t width, std::int32_t height) {
    const Bytes header = mirrowen_test::BitmapHeader(width, -height);
    if (!WriteAll(fd, header.data(), header.size())) {
        return;
    }
    Bytes row(static_cast<std::size_t>(mirrowen_test::RowBytes(width)), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            row[3 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(y / 64);
            row[3 * static_cast<std::size_t>(x) + 1] = 200;
            row[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(x / 8);
        }
        if (!WriteAll(fd, row.data(), row.size())) {
            return;
        }
    }
}

// Every format's decoder and encoder on the tall image, in a chain: each
// conversion's peak stays far below the image's size.
TEST(StreamMemoryTest, EveryFormatStaysSmall) {
    ScratchDirectory dir;
    const double imageMegabytes = 3.0 * kWidth * kHeight / (1 << 20);
    struct Step {
        std::string in;
        std::string out;
    };
    const std::vector<Step> steps = {
        {"-", dir.File("tall.png")},                     // a bitmap from a pipe, top-down
        {dir.File("tall.png"), dir.File("tall.jpg")},
        {dir.File("tall.jpg"), dir.File("tall.tif")},
        {dir.File("tall.tif"), dir.File("tall.bmp")},  // rows turned over to bottom-up
        {dir.File("tall.bmp"), dir.File("tall-again.jpg")},
        {dir.File("tall.bmp"), dir.File("tall-again.bmp")},
    };
    for (const Step& step : steps) {
        const std::string name = step.in == "-" ? "standard input" : step.in;
        SCOPED_TRACE(name + " to " + step.out);
        const Outcome outcome = RunProgram(
            dir, {"convert", "-q", step.in, step.out, "--cct", "5000"},
            step.in == "-" ? std::function<void(int)>(
                                 [](int fd) { FeedTallBitmap(fd, kWidth, kHeight); })
                           : nullptr);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        const long peak = OwnPeakKilobytes(dir, outcome);
        std::printf("%s -> %s: %d x %d (%.0f MB of pixels), peak %.1f MB, %.2f s\n",
                    name.substr(name.rfind('/') + 1).c_str(),
                    step.out.substr(step.out.rfind('/') + 1).c_str(), kWidth, kHeight,
                    imageMegabytes, peak / 1024.0, outcome.seconds);
        if (kFiguresCount) {
            EXPECT_LT(peak, kMaxPeakKilobytes);
            EXPECT_LT(peak / 1024.0, imageMegabytes / 3);
        }
    }
    if (!kFiguresCount) {
        std::printf("(sanitised or under valgrind: small images, the peaks not checked)\n");
    }
}

// A JPEG file's start-of-frame marker (0xFFC0, length, precision, height,
// width) set to `width` x `height`.
Bytes WithJpegSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

void PutBig32(Bytes* bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        (*bytes)[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// A PNG file's IHDR chunk (the first, at byte 8) set to `width` x `height`,
// its CRC-32 made again.
Bytes WithPngSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    PutBig32(&png, 16, width);
    PutBig32(&png, 20, height);
    PutBig32(&png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// A TIFF file of `width` x `height` 8-bit RGB pixels in one strip that it
// does not hold: a header and one directory.
Bytes TiffDeclaring(std::uint32_t width, std::uint32_t height) {
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const std::uint16_t kShort = 3;
    const std::uint16_t kLong = 4;
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t value;
    };
    const Entry entries[] = {
        {256, kLong, width}, {257, kLong, height}, {258, kShort, 8},     {259, kShort, 1},
        {262, kShort, 2},    {273, kLong, 200},    {277, kShort, 3},     {278, kLong, height},
        {279, kLong, 3 * width * height},
    };
    auto put = [&tiff](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            tiff.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    put(sizeof entries / sizeof entries[0], 2);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(1, 4);
        put(e.value, 4);
    }
    put(0, 4);
    tiff.resize(200 + 4096, 0x80);
    return tiff;
}

struct Declared {
    const char* name;
    std::string file;  // "jpg", "png", "tif", "bmp": a small file declaring a huge image
    std::vector<std::string> options;
    std::string reason;
};

void PrintTo(const Declared& c, std::ostream* os) { *os << c.name; }

class PixelLimitTest : public ::testing::TestWithParam<Declared> {};

// A few kilobytes that declare billions of pixels are refused within a
// second, with a message naming the size and the limit, long before memory
// for them is asked for.
TEST_P(PixelLimitTest, RefusesAtOnce) {
    const Declared& c = GetParam();
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.png")}), 0);
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.jpg")}), 0);
    Bytes file;
    if (c.file == "jpg") {
        file = WithJpegSize(FileBytes(dir.File("chart.jpg")), 60000, 60000);
    } else if (c.file == "png") {
        file = WithPngSize(FileBytes(dir.File("chart.png")), 100000, 100000);
    } else if (c.file == "tif") {
        file = TiffDeclaring(50000, 50000);
    } else {
        // The header and a few of its rows.
        file = mirrowen_test::Appended(mirrowen_test::BitmapHeader(40000, 40000), 4000);
    }
    ASSERT_LT(file.size(), 30000u);
    const std::string source = dir.File("huge." + c.file);
    mirrowen_test::WriteBytes(source, file);
    // A bitmap from a pipe into a bitmap, read front to back with no size
    // known: the limit is what stands in the way (from a file, or copied
    // to a scratch file for another format, the file's size does first).
    const bool piped = c.file == "bmp";
    std::vector<std::string> args = {"convert", piped ? "-" : source,
                                     dir.File(piped ? "out.bmp" : "out.png"), "--cct", "5000"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome outcome =
        RunProgram(dir, args,
                   piped ? std::function<void(int)>(
                               [&file](int fd) { WriteAll(fd, file.data(), file.size()); })
                         : nullptr);
    EXPECT_EQ(outcome.code, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    const long peak = OwnPeakKilobytes(dir, outcome);
    std::printf("%s (%zu bytes): refused in %.3f s, peak %.1f MB\n", c.name, file.size(),
                outcome.seconds, peak / 1024.0);
    if (kFiguresCount) {
        EXPECT_LT(outcome.seconds, 1.0);
        EXPECT_LT(peak, 50 * 1024);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PixelLimitTest,
    ::testing::Values(
        Declared{"jpeg_of_60000_squared", "jpg", {},
                 "huge.jpg' is 60000 x 60000 pixels (3600000000), more than the limit of "
                 "1073741824 pixels; --max-pixels N raises it"},
        Declared{"png_of_100000_squared", "png", {},
                 "huge.png' is 100000 x 100000 pixels (10000000000), more than the limit"},
        Declared{"tiff_of_50000_squared", "tif", {}, "huge.tif' is 50000 x 50000 pixels"},
        Declared{"bitmap_of_40000_squared", "bmp", {},
                 "standard input is 40000 x 40000 pixels (1600000000), more than the limit"},
        // Raised, the limit lets the file through to what else is wrong.
        Declared{"bitmap_with_the_limit_raised", "bmp", {"--max-pixels", "2000000000"},
                 "standard input is cut short: its header asks for 4800000054 bytes, the file "
                 "has 4054"},
        Declared{"png_with_the_limit_lowered", "png", {"--max-pixels", "90000"},
                 "huge.png' is 100000 x 100000 pixels (10000000000), more than the limit of "
                 "90000 pixels"}),
    [](const ::testing::TestParamInfo<Declared>& p) { return p.param.name; });

// A lowered limit refuses an image of ordinary size, in every format.
TEST(PixelLimitTest, TakesTheLimitGiven) {
    ScratchDirectory dir;
    for (const std::string format : {"bmp", "png", "jpg", "tif"}) {
        SCOPED_TRACE(format);
        const std::string chart = dir.File("chart." + format);
        ASSERT_EQ(RunCommand({"chart", "-q", chart}), 0);
        std::string err;
        EXPECT_EQ(RunCommand({"convert", chart, dir.File("out." + format), "--cct", "1",
                              "--max-pixels", "98303"},
                             nullptr, &err),
                  1);
        EXPECT_NE(err.find("is 384 x 256 pixels (98304), more than the limit of 98303 pixels"),
                  std::string::npos)
            << err;
        EXPECT_EQ(RunCommand({"convert", "-q", chart, dir.File("out." + format), "--cct", "1",
                              "--max-pixels", "98304"},
                             nullptr, &err),
                  0)
            << err;
    }
}

// Standard input read by the decoder's thread while the encoder writes
// standard output (a PNG file through both), in the program itself, where
// std::cin is tied to std::cout (reading would flush it from the other
// thread, were they not untied); a thread sanitizer's report fails it.
TEST(ConvertConcurrencyTest, PipesThroughTheProgram) {
    ScratchDirectory dir;
    ASSERT_EQ(RunProgram(dir, {"convert", "-q", "-", dir.File("pipe.png"), "--cct", "0"},
                         [](int fd) { FeedTallBitmap(fd, 600, 2000); })
                  .code,
              0);
    const Bytes png = FileBytes(dir.File("pipe.png"));
    for (int round = 0; round < 4; ++round) {
        const Outcome outcome =
            RunProgram(dir, {"convert", "-q", "-", "-", "--cct", "5000"},
                       [&png](int fd) { WriteAll(fd, png.data(), png.size()); });
        EXPECT_EQ(outcome.code, 0) << outcome.err;
    }
}

}  // namespace
