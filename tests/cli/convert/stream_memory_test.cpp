// SPDX-License-Identifier: MIT
// The mirrowen program on images larger than what it may hold, outside
// Windows: a tall image goes through every format's decoder and encoder
// with a peak resident size (getrusage's ru_maxrss of the child) far below
// the image's own size; images above the pixel limit, and small files that
// declare more than their format's decoder may hold, are refused at once,
// whatever few bytes declare them; a PNG file's large eXIf chunk goes
// through at once.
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
#include "image_blocks.h"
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

const std::uint8_t kStartOfFrame[] = {0xFF, 0xC0};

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
// and to Adam7 interlacing when `interlaced`, its CRC-32 made again.
Bytes WithPngSize(Bytes png, std::uint32_t width, std::uint32_t height,
                  bool interlaced = false) {
    PutBig32(&png, 16, width);
    PutBig32(&png, 20, height);
    if (interlaced) {
        png[28] = 1;
    }
    PutBig32(&png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t value;
};

// An interlaced 1-bit gray PNG file of `side` x `side` pixels whose image
// data is cut off after `dataBytes` of zeros (compressed to a thousandth).
Bytes InterlacedPngDeclaring(std::uint32_t side, std::size_t dataBytes) {
    Bytes header;
    mirrowen_test::PutBigEndian32(&header, side);
    mirrowen_test::PutBigEndian32(&header, side);
    header.insert(header.end(), {1, 0, 0, 0, 1});  // 1 bit, gray, Adam7
    z_stream z{};
    deflateInit(&z, 9);
    Bytes zeros(1 << 16, 0);
    Bytes data(dataBytes / 500 + 4096);
    z.next_out = data.data();
    z.avail_out = static_cast<uInt>(data.size());
    for (std::size_t done = 0; done < dataBytes; done += zeros.size()) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(std::min(zeros.size(), dataBytes - done));
        deflate(&z, Z_NO_FLUSH);
    }
    deflate(&z, Z_FINISH);
    data.resize(z.total_out);
    deflateEnd(&z);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    mirrowen_test::AppendPngChunks(&png, {{"IHDR", header}, {"IDAT", data}, {"IEND", {}}});
    return png;
}

// A little-endian TIFF file: a header, one directory of `entries` (of one
// value each), and `data` from byte 200 on.
Bytes TiffFile(const std::vector<TiffEntry>& entries, const Bytes& data) {
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put = [&tiff](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            tiff.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    put(static_cast<std::uint32_t>(entries.size()), 2);
    for (const TiffEntry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(1, 4);
        put(e.value, 4);
    }
    put(0, 4);
    tiff.resize(200, 0);
    tiff.insert(tiff.end(), data.begin(), data.end());
    return tiff;
}

// A TIFF file of `width` x `height` 8-bit RGB pixels in one strip that it
// does not hold.
Bytes TiffDeclaring(std::uint32_t width, std::uint32_t height) {
    return TiffFile({{256, kLong, width},
                     {257, kLong, height},
                     {258, kShort, 8},
                     {259, kShort, 1},
                     {262, kShort, 2},
                     {273, kLong, 200},
                     {277, kShort, 3},
                     {278, kLong, height},
                     {279, kLong, 3 * width * height}},
                    Bytes(4096, 0x80));
}

// The start of a zlib stream, 52 bytes.
Bytes ZlibStart() {
    Bytes data = {0x78, 0x9C};
    data.resize(52, 0);
    return data;
}

// A TIFF file of `side` x `side` 8-bit RGB pixels in one tile as large (a
// row of tiles of 3 x side x side bytes) compressed with `compression`,
// which declares `tileBytes` of data at byte 200 and holds `data`.
Bytes TiledTiffDeclaring(std::uint32_t side, std::uint16_t compression, const Bytes& data,
                         std::uint32_t tileBytes) {
    return TiffFile({{256, kLong, side},
                     {257, kLong, side},
                     {258, kShort, 8},
                     {259, kShort, compression},
                     {262, kShort, 2},
                     {277, kShort, 3},
                     {322, kLong, side},
                     {323, kLong, side},
                     {324, kLong, 200},
                     {325, kLong, tileBytes}},
                    data);
}

// A progressive gray JPEG file of `width` x `height` whose first scan (of
// DC coefficients) is cut off after a few bytes: the markers are the
// format's (start of image, quantisation table, progressive start of frame,
// a Huffman table of one 1-bit code, start of scan), built here.
Bytes ProgressiveJpegDeclaring(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
    jpeg.insert(jpeg.end(), 64, 1);
    const Bytes frame = {0xFF, 0xC2, 0, 11, 8, static_cast<std::uint8_t>(height >> 8),
                         static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
                         static_cast<std::uint8_t>(width), 1, 1, 0x11, 0};
    jpeg.insert(jpeg.end(), frame.begin(), frame.end());
    // DC table 0: one code of 1 bit, for the value 0 (no difference).
    const Bytes table = {0xFF, 0xC4, 0, 20, 0x00, 1};
    jpeg.insert(jpeg.end(), table.begin(), table.end());
    jpeg.insert(jpeg.end(), 16, 0);  // no codes of 2 to 16 bits; the value 0
    const Bytes scan = {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 0, 0};
    jpeg.insert(jpeg.end(), scan.begin(), scan.end());
    jpeg.insert(jpeg.end(), 32, 0);
    return jpeg;
}

struct Declared {
    const char* name;
    // "jpg", "png", "tif", "bmp": a small file declaring a huge image; within
    // the pixel limit, "progressive-jpg", "cut-jpg" (a baseline file cut
    // short), "interlaced-png" (its data cut short),
    // "short-interlaced-png" (the chart's data for
    // 8000 x 8000 pixels), "tiled-tif" (its one tile's data damaged),
    // "tiled-tif-beyond" (its tile's data past the file's end) and
    // "jpeg-tiled-tif" (its JPEG-compressed tile cut short), and
    // "subsampled-jpeg-tiled-tif" (its tile sampled as RGB in TIFF is not)
    std::string file;
    std::vector<std::string> options;
    std::string reason;
};

void PrintTo(const Declared& c, std::ostream* os) { *os << c.name; }

class PixelLimitTest : public ::testing::TestWithParam<Declared> {};

// A few kilobytes that declare billions of pixels, or more than a decoder
// may hold, are refused within a second, with a message naming the size
// and the limit, long before memory for them is asked for.
TEST_P(PixelLimitTest, RefusesAtOnce) {
    const Declared& c = GetParam();
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.png")}), 0);
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.jpg")}), 0);
    Bytes file;
    if (c.file == "jpg") {
        file = WithJpegSize(FileBytes(dir.File("chart.jpg")), 60000, 60000);
    } else if (c.file == "progressive-jpg") {
        file = ProgressiveJpegDeclaring(32000, 32000);
    } else if (c.file == "cut-jpg") {
        file = WithJpegSize(FileBytes(dir.File("chart.jpg")), 30000, 30000);
        file.resize(2000);
    } else if (c.file == "png") {
        file = WithPngSize(FileBytes(dir.File("chart.png")), 100000, 100000);
    } else if (c.file == "interlaced-png") {
        file = InterlacedPngDeclaring(32000, kFiguresCount ? 20000000 : 2000000);
    } else if (c.file == "short-interlaced-png") {
        file = WithPngSize(FileBytes(dir.File("chart.png")), 8000, 8000, true);
    } else if (c.file == "tif") {
        file = TiffDeclaring(50000, 50000);
    } else if (c.file == "tiled-tif") {
        file = TiledTiffDeclaring(8192, 8, ZlibStart(), 52);
    } else if (c.file == "tiled-tif-beyond") {
        file = TiledTiffDeclaring(8192, 8, ZlibStart(), 1000000);
    } else if (c.file == "jpeg-tiled-tif" || c.file == "subsampled-jpeg-tiled-tif") {
        // The chart's JPEG data, as libtiff's JPEG compression (7) holds it
        // in a tile, cut short.
        Bytes jpeg = WithJpegSize(FileBytes(dir.File("chart.jpg")), 2048, 2048);
        jpeg.resize(2000);
        if (c.file == "subsampled-jpeg-tiled-tif") {
            // Its first component sampled 2 x 2, which RGB in TIFF is not.
            const std::size_t frame = static_cast<std::size_t>(
                std::search(jpeg.begin(), jpeg.end(), kStartOfFrame, kStartOfFrame + 2) -
                jpeg.begin());
            jpeg.at(frame + 11) = 0x22;
        }
        file = TiledTiffDeclaring(2048, 7, jpeg, static_cast<std::uint32_t>(jpeg.size()));
    } else {
        // The header and a few of its rows.
        file = mirrowen_test::Appended(mirrowen_test::BitmapHeader(40000, 40000), 4000);
    }
    ASSERT_LT(file.size(), 30000u);
    const std::string extension = c.file.find("jpg") != std::string::npos   ? "jpg"
                                  : c.file.find("tif") != std::string::npos ? "tif"
                                  : c.file.find("png") != std::string::npos ? "png"
                                                                            : c.file;
    const std::string source = dir.File("huge." + extension);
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
                 "90000 pixels"},
        // Within the pixel limit: more than libjpeg or an interlaced PNG
        // image may hold, cut short, too short for the data declared, or a
        // row of tiles of 200 MB in a file of 252 bytes.
        Declared{"progressive_jpeg_of_32000_squared", "progressive-jpg", {},
                 "huge.jpg' is a progressive JPEG image, whose 2048000000 bytes of coefficients "
                 "libjpeg would hold whole, more than the 268435456 allowed"},
        Declared{"baseline_jpeg_of_30000_squared_cut_short", "cut-jpg", {},
                 "huge.jpg' is cut short or damaged: Premature end of JPEG file"},
        Declared{"interlaced_png_of_32000_squared", "interlaced-png", {},
                 "huge.png' is an interlaced PNG image, whose 3072000000 bytes of pixels are "
                 "held whole, more than the 268435456 allowed"},
        Declared{"interlaced_png_too_short_for_its_data", "short-interlaced-png", {},
                 "bytes of image data its header declares"},
        Declared{"tiff_of_a_200_mb_tile_damaged", "tiled-tif", {},
                 "huge.tif' cannot be read whole"},
        Declared{"tiff_of_a_200_mb_tile_past_the_end", "tiled-tif-beyond", {},
                 "huge.tif' is cut short: its tile 0 ends beyond the file"},
        // libjpeg fills in what a JPEG-compressed tile lacks, with a warning.
        Declared{"tiff_of_a_jpeg_tile_cut_short", "jpeg-tiled-tif", {},
                 "huge.tif' is cut short or damaged: Premature end of JPEG file"},
        // libtiff's message of two lines, on one.
        Declared{"tiff_of_a_jpeg_tile_sampled_wrongly", "subsampled-jpeg-tiled-tif", {},
                 "huge.tif' cannot be read whole: Improper JPEG sampling factors 2,2 "
                 "Apparently should be 1,1.\n"}),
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

// The bytes of the Exif data of PngExifTest: a TIFF header and an empty
// directory, then filler.
std::uint8_t ExifByte(std::uint64_t i) {
    static const std::uint8_t kStart[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return i < sizeof kStart ? kStart[i] : static_cast<std::uint8_t>(i * 7 + 1);
}

// `png` with an eXIf chunk of `size` bytes of ExifByte put after its header
// chunk, or before its end chunk, written to `path` a block at a time (so
// that the test's size, which a child's peak starts from, stays small).
void WritePngWithExif(const std::string& path, const Bytes& png, std::uint32_t size, bool after) {
    const std::size_t at = after ? png.size() - 12 : 8 + 12 + mirrowen_test::BigEndian32(png, 8);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, at, file);
    Bytes head;
    mirrowen_test::PutBigEndian32(&head, size);
    head.insert(head.end(), {'e', 'X', 'I', 'f'});
    std::fwrite(head.data(), 1, head.size(), file);
    uLong crc = crc32(0, head.data() + 4, 4);
    Bytes block(1 << 16);
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - done));
        for (std::size_t i = 0; i < piece; ++i) {
            block[i] = ExifByte(done + i);
        }
        crc = crc32(crc, block.data(), static_cast<uInt>(piece));
        std::fwrite(block.data(), 1, piece, file);
        done += piece;
    }
    Bytes tail;
    mirrowen_test::PutBigEndian32(&tail, static_cast<std::uint32_t>(crc));
    tail.insert(tail.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    std::fwrite(tail.data(), 1, tail.size(), file);
    ASSERT_EQ(std::fclose(file), 0);
}

// The chunk types of the PNG file at `path`, read a block at a time, with
// "eXIf" for each eXIf chunk of `size` bytes of ExifByte whose CRC-32
// matches and "eXIf?" for any other.
std::vector<std::string> ChunksWithExif(const std::string& path, std::uint32_t size) {
    std::vector<std::string> types;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return types;
    }
    std::uint8_t head[8];
    Bytes block(1 << 16);
    bool read = std::fread(head, 1, 8, file) == 8;
    while (read && std::fread(head, 1, 8, file) == 8) {
        const std::uint32_t length = mirrowen_test::BigEndian32(Bytes(head, head + 4), 0);
        std::string type(head + 4, head + 8);
        bool same = length == size;
        uLong crc = crc32(0, head + 4, 4);
        for (std::uint64_t done = 0; read && done < length;) {
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - done));
            read = std::fread(block.data(), 1, piece, file) == piece;
            crc = crc32(crc, block.data(), static_cast<uInt>(piece));
            for (std::size_t i = 0; same && i < piece; ++i) {
                same = block[i] == ExifByte(done + i);
            }
            done += piece;
        }
        std::uint8_t stored[4];
        read = read && std::fread(stored, 1, 4, file) == 4;
        same = same && read && mirrowen_test::BigEndian32(Bytes(stored, stored + 4), 0) == crc;
        types.push_back(type == "eXIf" && !same ? "eXIf?" : type);
    }
    std::fclose(file);
    return types;
}

// A PNG file's eXIf chunk of 16 MB (1 MB where the figures do not count),
// before the pixels or after them, goes into the PNG output whole and where
// it was, within a second (it took 15 s at a call to the file per byte) and
// without being held more than a few times.
TEST(PngExifTest, LargeChunkGoesThroughAtOnce) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.png")}), 0);
    const std::uint32_t size = kFiguresCount ? 16000000 : 1000000;
    const Bytes chart = FileBytes(dir.File("chart.png"));
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the pixels" : "before the pixels");
        WritePngWithExif(dir.File("exif.png"), chart, size, after);
        const Outcome outcome = RunProgram(
            dir, {"convert", "-q", dir.File("exif.png"), dir.File("out.png"), "--cct", "5000"});
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        const std::vector<std::string> types = ChunksWithExif(dir.File("out.png"), size);
        EXPECT_EQ(std::count(types.begin(), types.end(), "eXIf"), 1);
        EXPECT_EQ(std::count(types.begin(), types.end(), "eXIf?"), 0);
        EXPECT_EQ(std::find(types.begin(), types.end(), "eXIf") >
                      std::find(types.begin(), types.end(), "IDAT"),
                  after);
        const long peak = OwnPeakKilobytes(dir, outcome);
        std::printf("%u bytes of Exif data %s the pixels: %.2f s, peak %.1f MB\n", size,
                    after ? "after" : "before", outcome.seconds, peak / 1024.0);
        if (kFiguresCount) {
            EXPECT_LT(outcome.seconds, 1.0);
            EXPECT_LT(peak, 100 * 1024);
        }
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
