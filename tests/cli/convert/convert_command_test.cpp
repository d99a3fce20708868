// SPDX-License-Identifier: MIT
// mirrowen chart and mirrowen convert with a given setting: the bytes
// written, through files, pipes and FIFOs, one file or several, and the
// reasons for refusing, each one line that names the files quoted.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap_form_cases.h"
#include "chart_files.h"
#include "cli/common/printable.h"
#include "cli/formats/codec_table.h"
#include "cli/formats/core/codec.h"
#include "test_bitmap.h"

namespace {

using mirrowen_cli::Quoted;

// Runs the command line with `in` as standard input.
int RunWithStreams(const mirrowen_cli::Arguments& args, const Bytes& in, Bytes* out,
                   std::string* err, bool terminal = false) {
    std::istringstream input(std::string(in.begin(), in.end()));
    std::ostringstream output;
    std::ostringstream errors;
    const int code =
        mirrowen_cli::RunMirrowen(args, mirrowen_cli::Console{input, output, errors, terminal});
    const std::string o = output.str();
    *out = Bytes(o.begin(), o.end());
    *err = errors.str();
    return code;
}

TEST(ChartTest, WritesAStandardBitmap) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    const Bytes file = FileBytes(dir.File("chart.bmp"));
    ASSERT_EQ(file.size(), 54u + 384u * 256u * 3u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[10], 54);  // pixel data offset
    EXPECT_EQ(file[18] | file[19] << 8, 384);
    EXPECT_EQ(file[22] | file[23] << 8, 256);
    EXPECT_EQ(file[28], 24);  // bits per pixel
    EXPECT_EQ(WhitePatch(file), (Bytes{255, 255, 255}));
}

struct ChartConversion {
    const char* name;
    std::vector<std::string> options;  // after "convert IN OUT"
    std::int32_t cct;                  // what the output must be converted with
    RgbTriple factors;
    Bytes white;         // the white patch afterwards
    std::string status;  // part of the status line
};

void PrintTo(const ChartConversion& c, std::ostream* os) { *os << c.name; }

class ChartConversionTest : public ::testing::TestWithParam<ChartConversion> {};

// The file written is the chart converted in memory; standard output stays
// empty and the status line goes to standard error.
TEST_P(ChartConversionTest, WritesTheConvertedChart) {
    const ChartConversion& c = GetParam();
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    mirrowen_cli::Arguments args = {"convert", dir.File("chart.bmp"), dir.File("out.bmp")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string out;
    std::string err;
    ASSERT_EQ(RunCommand(args, &out, &err), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("converted " + Quoted(dir.File("chart.bmp")) + " to " +
                       Quoted(dir.File("out.bmp")) + c.status),
              std::string::npos)
        << err;
    const Bytes converted = FileBytes(dir.File("out.bmp"));
    EXPECT_EQ(converted, ConvertedChartFile(c.cct, c.factors));
    EXPECT_EQ(WhitePatch(converted), c.white);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ChartConversionTest,
    ::testing::Values(
        ChartConversion{"setting_5000",
                        {"--cct", "5000"},
                        5000,
                        {1, 1, 1},
                        {255, 245, 249},
                        " at setting 5000 (model temperature 6744 K), factors 1.000000, 1.000000, "
                        "1.000000\n"},
        ChartConversion{"factors",
                        {"--cct", "1", "--factors", "0.5,1,0.25"},
                        1,
                        {0.5, 1, 0.25},
                        {63, 186, 80},
                        " at setting 1 (model temperature 28506 K), factors 0.500000"},
        ChartConversion{"setting_0_keeps_the_pixels", {"--cct=0"}, 0, {1, 1, 1}, {255, 255, 255},
                        " at setting 0, factors"},
        ChartConversion{"red_0_means_no_factors",
                        {"--factors", "0,0.5,0.5", "--cct", "5000"},
                        5000,
                        {0, 0.5, 0.5},
                        {255, 245, 249},
                        " at setting 5000 (model temperature 6744 K), factors 0.000000, 0.500000, "
                        "0.500000 (red 0: no factors)\n"}),
    [](const ::testing::TestParamInfo<ChartConversion>& p) { return p.param.name; });

TEST(ChartConversionTest, QuietSaysNothing) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    std::string err;
    ASSERT_EQ(RunCommand({"convert", "-q", dir.File("chart.bmp"), dir.File("out.bmp"), "--cct=1"},
                         nullptr, &err),
              0);
    EXPECT_EQ(err, "");
}

// Standard input and output carry the same bytes as files do, and standard
// output nothing else.
TEST(ConvertPipeTest, PipesCarryTheSameBytes) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("chart.bmp")}), 0);
    const Bytes chart = FileBytes(dir.File("chart.bmp"));
    const Bytes expected = ConvertedChartFile(5000, {0.9, 0.95, 1});
    const std::vector<std::string> options = {"--cct", "5000", "--factors", "0.9,0.95,1"};
    struct Way {
        const char* name;
        std::string in;
        std::string out;
    };
    for (const Way& way : {Way{"pipe", "-", "-"}, Way{"file_to_pipe", dir.File("chart.bmp"), "-"},
                           Way{"pipe_to_file", "-", dir.File("piped.bmp")}}) {
        SCOPED_TRACE(way.name);
        mirrowen_cli::Arguments args = {"convert", way.in, way.out};
        args.insert(args.end(), options.begin(), options.end());
        Bytes out;
        std::string err;
        ASSERT_EQ(RunWithStreams(args, chart, &out, &err), 0) << err;
        EXPECT_EQ(way.out == "-" ? out : FileBytes(way.out), expected);
        if (way.out != "-") {
            EXPECT_TRUE(out.empty());
        }
        EXPECT_NE(err.find(way.in == "-" ? "converted standard input to "
                                         : "converted " + Quoted(way.in) + " to standard output"),
                  std::string::npos)
            << err;
    }
}

struct Form {
    const char* name;
    Bytes bitmap;
};

void PrintTo(const Form& c, std::ostream* os) { *os << c.name; }

class ConvertLibraryFormTest : public ::testing::TestWithParam<Form> {};

// A bitmap of a form the library takes gets the bytes that the library's
// BmpPathConvert writes for it, from a file or a pipe, to a file or a pipe.
TEST_P(ConvertLibraryFormTest, GivesBmpPathConvertsBytes) {
    const Form& c = GetParam();
    ScratchDirectory dir;
    const std::string source = dir.File("source.bmp");
    mirrowen_test::WriteBytes(source, c.bitmap);
    RgbTriple factors = {0.9, 0.95, 1};
    ASSERT_EQ(BmpPathConvert(source.c_str(), dir.File("expected.bmp").c_str(), &factors, 5000), 0);
    const Bytes expected = FileBytes(dir.File("expected.bmp"));
    const std::vector<std::string> settings = {"--cct", "5000", "--factors", "0.9,0.95,1"};
    struct Way {
        std::string in;
        std::string out;
    };
    for (const Way& way : {Way{source, dir.File("out.bmp")}, Way{"-", "-"}, Way{source, "-"},
                           Way{"-", dir.File("piped.bmp")}}) {
        SCOPED_TRACE(way.in + " to " + way.out);
        mirrowen_cli::Arguments args = {"convert", "-q", way.in, way.out};
        args.insert(args.end(), settings.begin(), settings.end());
        Bytes out;
        std::string err;
        ASSERT_EQ(RunWithStreams(args, c.bitmap, &out, &err), 0) << err;
        EXPECT_EQ(way.out == "-" ? out : FileBytes(way.out), expected);
    }
}

mirrowen_test::BitmapForm WithHeader(std::uint32_t headerSize) {
    mirrowen_test::BitmapForm form;
    form.headerSize = headerSize;
    return form;
}

mirrowen_test::BitmapForm WithTable(std::uint32_t tableBytes) {
    mirrowen_test::BitmapForm form;
    form.tableBytes = tableBytes;
    return form;
}

mirrowen_test::BitmapForm WithProfile(bool linked) {
    mirrowen_test::BitmapForm form;
    form.headerSize = 124;
    form.profileBytes = 40;
    form.profileGap = 6;
    form.linkedProfile = linked;
    return form;
}

// A bitmap without the "BM" mark, whose rows the library takes from byte 54.
Bytes Unmarked() {
    Bytes bitmap = mirrowen_test::Bitmap(5, 3);
    bitmap[0] = 'x';
    bitmap[1] = 'y';
    return bitmap;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ConvertLibraryFormTest,
    ::testing::Values(Form{"padded_rows", mirrowen_test::Bitmap(5, 3)},
                      Form{"header_of_108_bytes", mirrowen_test::Bitmap(3, 2, WithHeader(108))},
                      Form{"colour_table", mirrowen_test::Bitmap(3, 2, WithTable(16))},
                      Form{"embedded_profile", mirrowen_test::Bitmap(3, 2, WithProfile(false))},
                      Form{"linked_profile", mirrowen_test::Bitmap(3, 2, WithProfile(true))},
                      Form{"bytes_after_the_rows",
                           mirrowen_test::Appended(mirrowen_test::Bitmap(3, 2), 9)},
                      Form{"padding_that_the_size_counts",
                           mirrowen_test::Padded(mirrowen_test::Bitmap(3, 2), 2)},
                      Form{"size_past_the_end",
                           mirrowen_test::CutTo(
                               mirrowen_test::Padded(mirrowen_test::Bitmap(3, 2), 2), 54 + 24 + 1)},
                      Form{"unmarked", Unmarked()},
                      Form{"no_rows", mirrowen_test::Bitmap(4, 0)}),
    [](const ::testing::TestParamInfo<Form>& p) { return p.param.name; });

#ifndef _WIN32
// A FIFO, as the output of another program: the command opens it once and
// reads it once, for a bitmap as for a PNG file.
TEST(ConvertFifoTest, ConvertsWhatAWriterSends) {
    for (const std::string extension : {"bmp", "png"}) {
        SCOPED_TRACE(extension);
        const std::optional<mirrowen_cli::ImageFormat> format =
            mirrowen_cli::FormatFromName("x." + extension);
        if (mirrowen_cli::FindCodec(*format) == nullptr) {
            continue;  // this build does not read the format
        }
        ScratchDirectory dir;
        const std::string chart = dir.File("chart." + extension);
        ASSERT_EQ(RunCommand({"chart", "-q", chart}), 0);
        ASSERT_EQ(RunCommand({"convert", "-q", chart, dir.File("expected." + extension), "--cct",
                              "5000"}),
                  0);
        const std::string fifo = dir.File("fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const Bytes bytes = FileBytes(chart);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // The writer waits for the command to open the FIFO.
            const int fd = open(fifo.c_str(), O_WRONLY);
            std::size_t done = 0;
            while (fd >= 0 && done < bytes.size()) {
                const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
                if (wrote <= 0) {
                    _exit(1);
                }
                done += static_cast<std::size_t>(wrote);
            }
            _exit(fd >= 0 ? 0 : 1);
        }
        std::string err;
        const std::string output = dir.File("out." + extension);
        const int code = RunCommand({"convert", fifo, output, "--cct", "5000"}, nullptr, &err);
        // A writer that nobody read from does not outlive the test.
        kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_EQ(code, 0) << err;
        EXPECT_EQ(FileBytes(output), FileBytes(dir.File("expected." + extension)));
    }
}
#endif

struct Refusal {
    const char* name;
    Bytes source;              // empty: the chart
    std::string destination;   // "@": the source itself; "=NAME": a hard link to it
    std::vector<std::string> err;  // "@" in them: the input's name
    // Found in the pixel data, which goes to standard output as it comes:
    // it then has what came before, as after any failure half way.
    bool halfWay = false;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class ConvertRefusalTest : public ::testing::TestWithParam<Refusal> {};

// A 4 x 2 bitmap of another form than the standard one.
Bytes OfForm(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
             std::optional<std::uint32_t> pixelOffset = std::nullopt, bool topDown = false) {
    mirrowen_test::BitmapForm form;
    form.headerSize = headerSize;
    form.bitsPerPixel = bits;
    form.compression = compression;
    form.pixelOffset = pixelOffset;
    form.topDown = topDown;
    form.paletteEntries = bits <= 8 ? 1u << bits : 0;
    return mirrowen_test::Bitmap(4, 2, form);
}

// A 4 x 2 8-bit bitmap with a palette of `entries` colours.
Bytes Palette8(std::uint32_t entries) {
    mirrowen_test::BitmapForm form;
    form.bitsPerPixel = 8;
    form.paletteEntries = entries;
    return mirrowen_test::Bitmap(4, 2, form);
}

// A 16-bit bitmap whose bit fields are `masks`.
Bytes WithMasks(std::array<std::uint32_t, 4> masks) {
    mirrowen_test::BitmapForm form;
    form.headerSize = 56;
    form.bitsPerPixel = 16;
    form.compression = 3;
    form.masks = masks;
    return mirrowen_test::Bitmap(4, 2, form);
}

// `text` with "@" replaced by `name`.
std::string Named(std::string text, const std::string& name) {
    const std::size_t at = text.find('@');
    if (at != std::string::npos) {
        text.replace(at, 1, name);
    }
    return text;
}

// A refusal is one line naming both files and why; the destination is not
// made, and a source named as its own destination stays as it was.
TEST_P(ConvertRefusalTest, ExplainsAndWritesNothing) {
    const Refusal& c = GetParam();
    const std::optional<mirrowen_cli::ImageFormat> format =
        mirrowen_cli::FormatFromName(c.destination);
    if (format && mirrowen_cli::FindCodec(*format) == nullptr) {
        GTEST_SKIP() << "this build does not write " << c.destination;
    }
    ScratchDirectory dir;
    const std::string source = dir.File("source.bmp");
    if (c.source.empty()) {
        ASSERT_EQ(RunCommand({"chart", source}), 0);
    } else {
        mirrowen_test::WriteBytes(source, c.source);
    }
    const Bytes before = FileBytes(source);
    std::string destination = c.destination == "@" ? source : dir.File(c.destination);
    if (c.destination[0] == '=') {
        destination = dir.File(c.destination.substr(1));
        std::filesystem::create_hard_link(source, destination);
    }
    std::string err;
    EXPECT_EQ(RunCommand({"convert", source, destination, "--cct", "5000"}, nullptr, &err), 1);
    EXPECT_EQ(err.rfind("mirrowen convert: cannot convert " + Quoted(source) + " to " +
                            Quoted(destination) + ": ",
                        0),
              0u)
        << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    for (const std::string& part : c.err) {
        EXPECT_NE(err.find(Named(part, Quoted(source))), std::string::npos)
            << "missing: " << part << "\n" << err;
    }
    EXPECT_EQ(FileBytes(source), before);
    if (c.destination[0] != '@' && c.destination[0] != '=') {
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
    if (c.source.empty() || c.destination != "out.bmp") {
        return;
    }
    // The same bitmap from standard input, examined in memory, is refused
    // for the same reason, in the same words.
    Bytes out;
    EXPECT_EQ(RunWithStreams({"convert", "-", "-", "--cct", "5000"}, c.source, &out, &err), 1);
    EXPECT_TRUE(c.halfWay || out.empty());
    EXPECT_EQ(err.rfind("mirrowen convert: cannot convert standard input to standard output: ", 0),
              0u)
        << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    for (const std::string& part : c.err) {
        EXPECT_NE(err.find(Named(part, "standard input")), std::string::npos)
            << "missing: " << part << "\n" << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertRefusalTest,
    ::testing::Values(
        // Why a bitmap is refused, from its header.
        Refusal{"short_bitmap", {'B', 'M', 1, 2, 3}, "out.bmp",
                {"@ is not a bitmap file it can read"}},
        Refusal{"unmarked_bytes", Bytes(60, 'x'), "out.bmp",
                {"@ is not a bitmap file it can read"}},
        Refusal{"64_bits", OfForm(124, 64, 0), "out.bmp",
                {"@ is a 64-bit bitmap; bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel"}},
        Refusal{"rle8_at_4_bits", OfForm(40, 4, 1), "out.bmp",
                {"@ is a 4-bit bitmap with RLE8, which do not go together"}},
        Refusal{"top_down_rle", OfForm(40, 8, 1, std::nullopt, true), "out.bmp",
                {"@ is a top-down bitmap with RLE8, which the format does not allow"}},
        Refusal{"jpeg_in_a_bitmap", OfForm(40, 0, 4), "out.bmp",
                {"@ holds a JPEG image, which only printers take from a bitmap; convert the "
                 "JPEG file itself"}},
        Refusal{"png_in_a_bitmap", OfForm(124, 0, 5), "out.bmp", {"@ holds a PNG image"}},
        Refusal{"os2_header", OfForm(12, 24, 0), "out.bmp",
                {"@ has an OS/2 bitmap header; only bitmaps with a Windows information header "
                 "can be converted"}},
        Refusal{"overlapping_masks", WithMasks({0x7C00, 0x07E0, 0x001F, 0}), "out.bmp",
                {"@ has bit fields that cannot be converted (red 0x00007C00, green 0x000007E0, "
                 "blue 0x0000001F, alpha 0x00000000): each must be one run of at most 8 bits"}},
        Refusal{"mask_of_ten_bits", WithMasks({0xFFC0, 0x0038, 0x0007, 0}), "out.bmp",
                {"@ has bit fields that cannot be converted"}},
        Refusal{"pixels_beyond_the_end", OfForm(40, 24, 0, 5000), "out.bmp",
                {"@ is damaged: its pixel data offset 5000 lies beyond its end"}},
        Refusal{"rows_cut", mirrowen_test::CutTo(mirrowen_test::Bitmap(4, 2), 60), "out.bmp",
                {"@ is cut short: its header asks for 78 bytes, the file has 60"}},
        Refusal{"palette_rows_cut", mirrowen_test::CutTo(Palette8(16), 120), "out.bmp",
                {"@ is cut short: its header asks for 126 bytes, the file has 120"}},
        Refusal{"too_high", mirrowen_test::Bitmap(0, 100001), "out.bmp",
                {"@ is 0 x 100001 pixels"}},
        // RLE data that would place pixels outside the image.
        Refusal{"rle8_absolute_run_past_the_row",
                mirrowen_test::RleBitmap(1, 4, 2, {0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 4, 1, 0, 1}),
                "out.bmp",
                {"@ is damaged: its RLE pixel data has an absolute run past the end of row 1 "
                 "(counted from the bottom)"},
                true},
        Refusal{"rle4_absolute_run_past_the_row",
                mirrowen_test::RleBitmap(2, 4, 2, {4, 0x11, 0, 0, 2, 0x22, 0, 3, 0x34, 0x50, 0, 1}),
                "out.bmp", {"@ is damaged: its RLE pixel data has an absolute run past the end of "
                            "row 2 (counted from the bottom)"},
                true},
        Refusal{"rle8_move_past_the_row",
                mirrowen_test::RleBitmap(1, 4, 2, {2, 1, 0, 2, 3, 0, 0, 1}), "out.bmp",
                {"@ is damaged: its RLE pixel data has a move past the end of row 1"},
                true},
        Refusal{"rle8_move_past_the_last_row",
                mirrowen_test::RleBitmap(1, 4, 2, {0, 2, 1, 2, 0, 1}), "out.bmp",
                {"@ is damaged: its RLE pixel data has a move past its last row"},
                true},
        Refusal{"rle8_absolute_run_past_the_row_to_png",
                mirrowen_test::RleBitmap(1, 4, 2, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}), "out.png",
                {"@ is damaged: its RLE pixel data has an absolute run past the end of row 1"}},
        // For another format: the same reason.
        Refusal{"64_bits_to_png", OfForm(124, 64, 0), "out.png", {"@ is a 64-bit bitmap"}},
        // The output is the input, by any name.
        Refusal{"own_source", {}, "@",
                {"the output is the input file itself; write to another file"}},
        Refusal{"own_source_through_a_link", {}, "=link.bmp",
                {"the output is the input file itself"}},
        Refusal{"own_source_through_a_link_in_another_format", {}, "=link.png",
                {"the output is the input file itself"}},
        Refusal{"missing_folder", {}, "none/out.png", {"none/out.png' cannot be written: "}}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return p.param.name; });

#ifndef _WIN32
// While it lives, file permissions apply to this process: a root process
// takes the user and group nobody (65534) as its effective ones.
class PermissionsApply {
public:
    PermissionsApply() {
        if (geteuid() == 0) {
            switched_ = setegid(65534) == 0 && seteuid(65534) == 0;
        }
    }
    ~PermissionsApply() {
        if (switched_) {
            (void)(seteuid(0) == 0 && setegid(0) == 0);
        }
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

private:
    bool switched_ = false;
};

struct Unreachable {
    const char* name;
    std::string source;       // "folder": a folder; "locked": a file nobody may read
    std::string destination;  // in "closed", a folder nobody may write to
    std::string reason;
};

void PrintTo(const Unreachable& c, std::ostream* os) { *os << c.name; }

class ConvertUnreachableTest : public ::testing::TestWithParam<Unreachable> {};

// A source the command cannot read, or a destination it cannot write: the
// reason, never "the same file", and no destination made.
TEST_P(ConvertUnreachableTest, SaysWhy) {
    const Unreachable& c = GetParam();
    ScratchDirectory dir;
    namespace fs = std::filesystem;
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const std::string source = dir.File("source.bmp");
    if (c.source == "folder") {
        fs::create_directory(source);
    } else {
        ASSERT_EQ(RunCommand({"chart", "-q", source}), 0);
        fs::permissions(source, c.source == "locked" ? fs::perms::none
                                                     : fs::perms::owner_read |
                                                           fs::perms::group_read |
                                                           fs::perms::others_read);
    }
    fs::create_directory(dir.File("closed"));
    fs::permissions(dir.File("closed"), fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    const std::string destination = dir.File(c.destination);
    std::string err;
    {
        const PermissionsApply apply;
        EXPECT_EQ(RunCommand({"convert", source, destination, "--cct", "5000"}, nullptr, &err), 1);
    }
    fs::permissions(dir.File("closed"), fs::perms::owner_all);
    EXPECT_EQ(err.rfind("mirrowen convert: cannot convert " + Quoted(source) + " to " +
                            Quoted(destination) + ": ",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(err.find("the input file itself"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(destination));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertUnreachableTest,
    ::testing::Values(
        Unreachable{"source_locked", "locked", "out.bmp",
                    "source.bmp' cannot be opened: Permission denied"},
        Unreachable{"destination_in_a_closed_folder", "", "closed/out.bmp",
                    "closed/out.bmp' cannot be written: cannot make a new file in "},
        Unreachable{"source_a_folder", "folder", "out.bmp",
                    "source.bmp' is a folder, not an image file"},
        Unreachable{"source_locked_for_another_format", "locked", "out.png",
                    "source.bmp' cannot be opened: Permission denied"}),
    [](const ::testing::TestParamInfo<Unreachable>& p) { return p.param.name; });
#endif

#ifndef _WIN32
struct Told {
    const char* name;
    std::string source;       // in the scratch folder; "": the chart there
    std::string destination;  // in the scratch folder, or a device
    std::string reason;
};

void PrintTo(const Told& c, std::ostream* os) { *os << c.name; }

class ConvertMessageTest : public ::testing::TestWithParam<Told> {};

// Each failure is told as what it is, in one line.
TEST_P(ConvertMessageTest, NamesWhatItIs) {
    const Told& c = GetParam();
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.bmp")}), 0);
    const std::string source = dir.File(c.source.empty() ? "chart.bmp" : c.source);
    const std::string destination =
        c.destination[0] == '/' ? c.destination : dir.File(c.destination);
    std::string err;
    EXPECT_EQ(RunCommand({"convert", source, destination, "--cct", "1"}, nullptr, &err), 1);
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

const std::string kLongName(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertMessageTest,
    ::testing::Values(
        Told{"missing_input", "none.png", "out.png", "none.png' does not exist"},
        // The name shown cut to its first 60 bytes.
        Told{"input_name_too_long", kLongName + ".bmp", "out.bmp",
             "nnn...' is too long for this system (File name too long)"},
        Told{"output_name_too_long", "", kLongName + ".bmp",
             kLongName + ".bmp' cannot be written: File name too long"},
        Told{"disk_full", "", "/dev/full",
             "'/dev/full' cannot be written: No space left on device"},
        Told{"output_under_a_file", "", "chart.bmp/out.bmp",
             "chart.bmp/out.bmp' cannot be written: Not a directory"}),
    [](const ::testing::TestParamInfo<Told>& p) { return p.param.name; });
#endif

// Where the command was built without a format's library, it says so.
TEST(ConvertRefusalTest, NamesAMissingLibrary) {
    if (mirrowen_cli::FindCodec(mirrowen_cli::ImageFormat::kPng) != nullptr) {
        GTEST_SKIP() << "this build writes PNG files";
    }
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.bmp")}), 0);
    mirrowen_test::WriteBytes(dir.File("in.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    std::string err;
    EXPECT_EQ(RunCommand({"convert", dir.File("chart.bmp"), dir.File("out.png"), "--cct=1"},
                         nullptr, &err),
              1);
    EXPECT_NE(err.find("cannot write PNG files: this build of mirrowen was made without libpng "
                       "(it converts bitmap files)"),
              std::string::npos)
        << err;
    EXPECT_EQ(RunCommand({"convert", dir.File("in.png"), dir.File("out.bmp"), "--cct=1"}, nullptr,
                         &err),
              1);
    EXPECT_NE(err.find("in.png' is a PNG file, which this build of mirrowen was made without "
                       "libpng"),
              std::string::npos)
        << err;
}

// The chart as IN... --output-dir DIR: every input under its own name,
// the ones that fail told and the others written.
TEST(ConvertSeveralTest, WritesEachIntoTheFolder) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("a.bmp")}), 0);
    ASSERT_EQ(RunCommand({"chart", dir.File("b.bmp")}), 0);
    std::filesystem::create_directories(dir.File("other"));
    ASSERT_EQ(RunCommand({"chart", dir.File("other/a.bmp")}), 0);
    const std::string folder = dir.File("out/new");
    auto inFolder = [&folder](const std::string& name) {
        return (std::filesystem::u8path(folder) / name).u8string();
    };
    Bytes out;
    std::string err;
    EXPECT_EQ(RunWithStreams({"convert", dir.File("a.bmp"), dir.File("missing.bmp"),
                              dir.File("b.bmp"), dir.File("other/a.bmp"), "--output-dir", folder,
                              "--cct", "5000"},
                             {}, &out, &err),
              1);
    EXPECT_TRUE(out.empty());
    const Bytes expected = ConvertedChartFile(5000, {1, 1, 1});
    EXPECT_EQ(FileBytes(inFolder("a.bmp")), expected);
    EXPECT_EQ(FileBytes(inFolder("b.bmp")), expected);
    EXPECT_FALSE(std::filesystem::exists(inFolder("missing.bmp")));
    for (const std::string& part :
         {"converted " + Quoted(dir.File("a.bmp")) + " to " + Quoted(inFolder("a.bmp")) +
              " at setting 5000",
          "mirrowen convert: cannot convert " + Quoted(dir.File("missing.bmp")),
          Quoted(inFolder("a.bmp")) + " is written from an earlier input already",
          std::string("converted 2 of 4 files into ") + Quoted(folder) + "\n"}) {
        EXPECT_NE(err.find(part), std::string::npos) << "missing: " << part << "\n" << err;
    }
    // Without a terminal there is no progress bar to redraw.
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
}

TEST(ConvertSeveralTest, DrawsProgressOnATerminal) {
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", dir.File("a.bmp")}), 0);
    ASSERT_EQ(RunCommand({"chart", dir.File("b.bmp")}), 0);
    Bytes out;
    std::string err;
    ASSERT_EQ(RunWithStreams({"convert", dir.File("a.bmp"), dir.File("b.bmp"), "--output-dir",
                              dir.File("out"), "--cct", "1"},
                             {}, &out, &err, true),
              0);
    EXPECT_NE(err.find("\r\x1b[K[>"), std::string::npos) << err;
    // The file's name, shortened at the front to keep the line short.
    EXPECT_NE(err.find("]  1/2  "), std::string::npos) << err;
    EXPECT_NE(err.find("b.bmp\r\x1b[K"), std::string::npos) << err;
    // The bar is gone at the end; what stays is the summary.
    EXPECT_NE(err.find("\r\x1b[Kconverted 2 of 2 files into "), std::string::npos) << err;
    EXPECT_EQ(err.find("converted " + Quoted(dir.File("a.bmp"))), std::string::npos) << err;
    // One file needs no bar, terminal or not.
    ASSERT_EQ(RunWithStreams({"convert", dir.File("a.bmp"), dir.File("c.bmp"), "--cct", "1"}, {},
                             &out, &err, true),
              0);
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
}

// The decoder works on a thread of its own beside the encoder, handing
// bands over (under ThreadSanitizer too): whole conversions, a decoder that
// fails half way, and an encoder whose output fails, each as often as
// needed to meet the threads in every order.
TEST(ConvertConcurrencyTest, DecoderAndEncoderShareOnlyBands) {
    if (mirrowen_cli::FindCodec(mirrowen_cli::ImageFormat::kPng) == nullptr ||
        mirrowen_cli::FindCodec(mirrowen_cli::ImageFormat::kJpeg) == nullptr) {
        GTEST_SKIP() << "this build lacks the libraries for PNG and JPEG";
    }
    ScratchDirectory dir;
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.png")}), 0);
    // Large enough that the encoder writes while the decoder still reads.
    mirrowen_test::WriteBytes(dir.File("large.bmp"), mirrowen_test::Bitmap(1200, 300));
    ASSERT_EQ(RunCommand({"convert", "-q", dir.File("large.bmp"), dir.File("large.png"), "--cct",
                          "0"}),
              0);
    Bytes cut = FileBytes(dir.File("chart.png"));
    cut.resize(cut.size() / 2);
    mirrowen_test::WriteBytes(dir.File("cut.png"), cut);
    for (int round = 0; round < 4; ++round) {
        std::string err;
        EXPECT_EQ(RunCommand({"convert", "-q", dir.File("chart.png"), dir.File("out.jpg"),
                              "--cct", "5000"},
                             nullptr, &err),
                  0)
            << err;
        EXPECT_EQ(RunCommand({"convert", "-q", dir.File("out.jpg"), dir.File("out.png"), "--cct",
                              "5000"},
                             nullptr, &err),
                  0)
            << err;
        EXPECT_EQ(RunCommand({"convert", dir.File("cut.png"), dir.File("cut.jpg"), "--cct", "1"},
                             nullptr, &err),
                  1);
        EXPECT_NE(err.find("cut.png' is cut short"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("cut.jpg")));
        // Through pipes, standard input tied to standard output as std::cin
        // is to std::cout: the decoder's reads must not flush the output
        // that the encoder writes.
        const Bytes png = FileBytes(dir.File("large.png"));
        std::istringstream in(std::string(png.begin(), png.end()));
        std::ostringstream out;
        std::ostringstream errors;
        in.tie(&out);
        EXPECT_EQ(mirrowen_cli::RunMirrowen({"convert", "-q", "-", "-", "--cct", "5000"},
                                            mirrowen_cli::Console{in, out, errors, false}),
                  0)
            << errors.str();
        EXPECT_EQ(out.str().compare(0, 4, "\x89PNG"), 0);
#ifndef _WIN32
        EXPECT_EQ(RunCommand({"convert", dir.File("large.png"), "/dev/full", "--cct", "1"},
                             nullptr, &err),
                  1);
        EXPECT_NE(err.find("'/dev/full' cannot be written: No space left on device"),
                  std::string::npos)
            << err;
#endif
    }
}

}  // namespace
