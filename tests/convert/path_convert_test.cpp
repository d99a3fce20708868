// SPDX-License-Identifier: MIT
// BmpPathConvert on bitmap files that the tests write: results, converted
// bytes, and what becomes of the destination on every failure.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "mirrowen.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

namespace {

using mirrowen_test::Bitmap;
using mirrowen_test::BitmapForm;
using mirrowen_test::BitmapHeader;
using mirrowen_test::Bytes;
using mirrowen_test::Converted;
using mirrowen_test::ScratchDirectory;
namespace fs = std::filesystem;

enum class Source {
    kFile,       // <dir>/source.bmp
    kMissing,    // a path where no file is
    kPathOf260,  // a path of exactly 260 bytes
    kPathOf261,
};

enum class Destination {
    kFresh,          // <dir>/out.bmp, not there before
    kExisting,       // <dir>/out.bmp, holding kOldContent before the call
    kMissingFolder,  // <dir>/missing/out.bmp
    kPathOf260,
    kPathOf261,
    kSamePath,       // the source's own path
    kOtherSpelling,  // <dir>/sub/../source.bmp
    kSymlink,        // a symbolic link to the source
    kHardLink,       // a second name of the source
    kDevFull,        // a device on which every write fails
};

const Bytes kOldContent(200, 0x5A);

struct PathCase {
    const char* name;
    Bytes source;  // the source file's content
    Source sourceKind;
    Destination destination;
    std::optional<RgbTriple> factors;  // nothing: a null factor pointer
    std::int32_t cct;
    std::int32_t expectedResult;
    RgbTriple expectedFactors;
    // What the destination must hold; nothing: the call must not have
    // written it (not created, still kOldContent, or the unchanged source).
    std::optional<Bytes> expectedOutput;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// A path of exactly `length` bytes inside `dir`, ending in "/" + leaf, whose
// directory exists.
std::string PathOfLength(const ScratchDirectory& dir, std::size_t length, const std::string& leaf) {
    const std::size_t fixed = dir.Path().size() + 2 + leaf.size();
    EXPECT_LT(fixed, length);
    const std::string folder = dir.File(std::string(length - fixed, 'p'));
    fs::create_directories(folder);
    const std::string path = folder + "/" + leaf;
    EXPECT_EQ(path.size(), length);
    return path;
}

bool DestinationIsSource(Destination d) {
    return d == Destination::kSamePath || d == Destination::kOtherSpelling ||
           d == Destination::kSymlink || d == Destination::kHardLink;
}

class PathConvertTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathConvertTest, Converts) {
    const PathCase& c = GetParam();
    ScratchDirectory dir;

    std::string source = dir.File("source.bmp");
    switch (c.sourceKind) {
        case Source::kFile: break;
        case Source::kMissing: source = dir.File("absent.bmp"); break;
        case Source::kPathOf260: source = PathOfLength(dir, 260, "s.bmp"); break;
        case Source::kPathOf261: source = PathOfLength(dir, 261, "s.bmp"); break;
    }
    if (c.sourceKind != Source::kMissing) {
        mirrowen_test::WriteBytes(source, c.source);
    }

    std::string destination = dir.File("out.bmp");
    switch (c.destination) {
        case Destination::kFresh: break;
        case Destination::kExisting: mirrowen_test::WriteBytes(destination, kOldContent); break;
        case Destination::kMissingFolder: destination = dir.File("missing/out.bmp"); break;
        case Destination::kPathOf260: destination = PathOfLength(dir, 260, "d.bmp"); break;
        case Destination::kPathOf261: destination = PathOfLength(dir, 261, "d.bmp"); break;
        case Destination::kSamePath: destination = source; break;
        case Destination::kOtherSpelling:
            fs::create_directory(dir.File("sub"));
            destination = dir.File("sub/../source.bmp");
            break;
        case Destination::kSymlink:
            destination = dir.File("link.bmp");
            fs::create_symlink(source, destination);
            break;
        case Destination::kHardLink:
            destination = dir.File("hard.bmp");
            fs::create_hard_link(source, destination);
            break;
        case Destination::kDevFull: destination = "/dev/full"; break;
    }

    RgbTriple factors = c.factors.value_or(RgbTriple{});
    EXPECT_EQ(BmpPathConvert(source.c_str(), destination.c_str(), c.factors ? &factors : nullptr,
                             c.cct),
              c.expectedResult);

    if (c.factors) {
        EXPECT_EQ(factors.red, c.expectedFactors.red);
        EXPECT_EQ(factors.green, c.expectedFactors.green);
        EXPECT_EQ(factors.blue, c.expectedFactors.blue);
    }
    if (c.sourceKind != Source::kMissing) {
        EXPECT_EQ(mirrowen_test::ReadBytes(source), c.source) << "the source changed";
    }
    if (c.expectedOutput) {
        EXPECT_EQ(mirrowen_test::ReadBytes(destination), c.expectedOutput);
    } else if (c.destination == Destination::kExisting) {
        EXPECT_EQ(mirrowen_test::ReadBytes(destination), kOldContent);
    } else if (c.destination != Destination::kDevFull && !DestinationIsSource(c.destination)) {
        EXPECT_FALSE(fs::exists(destination)) << "a destination was created";
    }
}

const RgbTriple kOnes = {1, 1, 1};
const RgbTriple kUnset = {0, 0.3, 0.3};  // red 0: replaced by 1, 1, 1
const RgbTriple kMixed = {0.5, 0.25, 0.75};

Bytes ConvertedMixed(const Bytes& bitmap) { return Converted(bitmap, 0.5, 0.25, 0.75); }

// The header of a `width` x `height` bitmap followed by `extra` bytes.
Bytes HeaderAnd(std::int32_t width, std::int32_t height, std::size_t extra) {
    return mirrowen_test::Appended(BitmapHeader(width, height), extra);
}

// A form with the given information header, depth, compression and table.
BitmapForm Form(std::uint32_t headerSize, std::uint16_t bitsPerPixel = 24,
                std::uint32_t compression = 0, std::uint32_t tableBytes = 0) {
    BitmapForm form;
    form.headerSize = headerSize;
    form.bitsPerPixel = bitsPerPixel;
    form.compression = compression;
    form.tableBytes = tableBytes;
    return form;
}

// A 124-byte header with a colour profile `gap` bytes after the rows.
BitmapForm WithProfile(std::uint32_t bytes, std::uint32_t gap, bool linked) {
    BitmapForm form = Form(124);
    form.profileBytes = bytes;
    form.profileGap = gap;
    form.linkedProfile = linked;
    return form;
}

BitmapForm WithPixelOffset(BitmapForm form, std::uint32_t offset) {
    form.pixelOffset = offset;
    return form;
}

// A `width` x `height` bitmap of `form`, converted with the factors kMixed.
PathCase FormConverted(const char* name, std::int32_t width, std::int32_t height,
                       const BitmapForm& form) {
    const Bytes bitmap = Bitmap(width, height, form);
    return {name,   bitmap, Source::kFile, Destination::kFresh,
            kMixed, 0,      0,             kMixed,
            mirrowen_test::Converted(bitmap, form, 0.5, 0.25, 0.75)};
}

// A file refused before the destination is opened: it keeps its old content.
PathCase Refused(const char* name, const Bytes& source) {
    return {name, source, Source::kFile, Destination::kExisting, kUnset, 0, -1, kUnset,
            std::nullopt};
}

// The header forms that tools write, converted and refused.
std::vector<PathCase> FormCases() {
    const BitmapForm embedded = WithProfile(48, 0, false);
    const BitmapForm linkedWithGap = WithProfile(21, 6, true);
    BitmapForm profileInTable = Form(124, 24, 0, 40);
    profileInTable.profileBytes = 8;  // the header points into the table; the copy
    profileInTable.profileData = 124; // after the rows is not pointed at
    BitmapForm profileOnRows = WithProfile(8, 0, false);
    profileOnRows.profileData = 124 + 10;
    const Bytes profileInTableFile = Bitmap(4, 3, profileInTable);
    const Bytes embeddedFile = Bitmap(5, 3, embedded);
    Bytes unmarked = Bitmap(5, 3, Form(124, 32, 3));  // header fields not examined
    unmarked[0] = 'X';
    std::vector<PathCase> cases = {
        FormConverted("header_40_table_before_pixels", 5, 3, Form(40, 24, 0, 16)),
        FormConverted("header_52", 5, 3, Form(52)),
        FormConverted("header_56", 4, 3, Form(56)),
        FormConverted("header_108", 5, 3, Form(108)),
        FormConverted("header_108_table", 4, 3, Form(108, 24, 0, 12)),
        FormConverted("header_124_unpadded", 4, 3, Form(124)),
        FormConverted("header_124_padded", 7, 3, Form(124)),
        FormConverted("header_124_height_0", 5, 0, Form(124)),
        FormConverted("v5_embedded_profile_after_rows", 5, 3, embedded),
        FormConverted("v5_linked_profile_after_a_gap", 3, 3, linkedWithGap),
        {"v5_bytes_after_the_profile_dropped", mirrowen_test::Appended(embeddedFile, 9),
         Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed,
         mirrowen_test::Converted(embeddedFile, embedded, 0.5, 0.25, 0.75)},
        // The copy after the rows that the header does not point at is
        // still counted by the file's size: it stays.
        {"v5_profile_before_the_rows", profileInTableFile, Source::kFile, Destination::kFresh,
         kMixed, 0, 0, kMixed,
         mirrowen_test::Converted(profileInTableFile, profileInTable, 0.5, 0.25, 0.75)},
        {"v5_bytes_after_the_profile_counted_by_the_size",
         mirrowen_test::Padded(embeddedFile, 5), Source::kFile, Destination::kFresh, kMixed, 0, 0,
         kMixed,
         mirrowen_test::Converted(mirrowen_test::Padded(embeddedFile, 5), embedded, 0.5, 0.25,
                                  0.75)},
        // Without the mark the header is not examined: rows from byte 54.
        {"unmarked_rows_from_54", unmarked, Source::kFile, Destination::kFresh, kMixed, 0, 0,
         kMixed, mirrowen_test::Converted(mirrowen_test::CutTo(unmarked, 54 + 16 * 3), 0.5, 0.25,
                                          0.75)},
        Refused("depth_32_bitfields_v5", Bitmap(5, 3, Form(124, 32, 3))),
        Refused("depth_32", Bitmap(5, 3, Form(40, 32))),
        Refused("depth_16", Bitmap(5, 3, Form(40, 16))),
        Refused("depth_8_with_palette", Bitmap(5, 3, Form(40, 8, 0, 1024))),
        Refused("depth_1_with_palette", Bitmap(5, 3, Form(40, 1, 0, 8))),
        Refused("depth_64", Bitmap(5, 3, Form(124, 64))),
        Refused("rle8", Bitmap(5, 3, Form(40, 8, 1, 1024))),
        Refused("bitfields_24", Bitmap(5, 3, Form(56, 24, 3))),
        Refused("jpeg", Bitmap(5, 3, Form(124, 24, 4))),
        Refused("os2_12_byte_header", Bitmap(5, 3, Form(12))),
        Refused("os2_64_byte_header", Bitmap(5, 3, Form(64))),
        Refused("unknown_header_size", Bitmap(5, 3, Form(44))),
        Refused("pixel_offset_inside_the_header", Bitmap(5, 3, WithPixelOffset(Form(124), 100))),
        Refused("pixel_offset_inside_the_file_header", Bitmap(5, 3, WithPixelOffset(Form(40), 0))),
        Refused("pixel_offset_beyond_the_file", Bitmap(5, 3, WithPixelOffset(Form(40), 1000))),
        Refused("v5_top_down", Bitmap(5, -3, Form(124))),
        Refused("v5_headers_cut", mirrowen_test::CutTo(Bitmap(5, 3, Form(124)), 100)),
        Refused("v5_rows_cut", mirrowen_test::CutTo(Bitmap(5, 3, Form(124)), 138 + 40)),
        Refused("v5_profile_cut", mirrowen_test::CutTo(embeddedFile, embeddedFile.size() - 1)),
        Refused("v5_profile_on_the_rows", Bitmap(5, 3, profileOnRows)),
        Refused("mark_only", Bytes{'B', 'M'}),
    };
    return cases;
}

std::vector<PathCase> Cases() {
    const Bytes fourByTwo = Bitmap(4, 2);
    const Bytes fiveByThree = Bitmap(5, 3);
    const Bytes wide = Bitmap(100000, 1);
    // Two bytes of padding after the rows, counted by the size at offset 2.
    const Bytes padded = mirrowen_test::Padded(fiveByThree, 2);
    Bytes paddedConverted = ConvertedMixed(fiveByThree);
    paddedConverted[2] = static_cast<std::uint8_t>(fiveByThree.size() + 2);
    paddedConverted.insert(paddedConverted.end(), padded.end() - 2, padded.end());
    Bytes smallSize = fiveByThree;
    smallSize[2] = 54;  // the size of the headers alone
    smallSize[3] = 0;
    std::vector<PathCase> cases = {
        {"unpadded_round_trip", fourByTwo, Source::kFile, Destination::kFresh, kOnes, 0, 0, kOnes,
         fourByTwo},
        {"red_halved_truncates", Bitmap(4, 2, Bytes{200, 100, 255}), Source::kFile,
         Destination::kFresh, RgbTriple{0.5, 1, 1}, 0, 0, {0.5, 1, 1},
         Bitmap(4, 2, Bytes{200, 100, 127})},
        {"white_at_5000", Bitmap(3, 2, Bytes{255, 255, 255}), Source::kFile, Destination::kFresh,
         kOnes, 5000, 0, kOnes, Bitmap(3, 2, Bytes{255, 245, 249})},
        // Padded rows: the file's own layout, padding carried over.
        {"padded_width_1", Bitmap(1, 3), Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed,
         ConvertedMixed(Bitmap(1, 3))},
        {"padded_width_2", Bitmap(2, 3), Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed,
         ConvertedMixed(Bitmap(2, 3))},
        {"padded_width_3", Bitmap(3, 3), Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed,
         ConvertedMixed(Bitmap(3, 3))},
        {"padded_width_5", fiveByThree, Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed,
         ConvertedMixed(fiveByThree)},
        {"padded_width_7", Bitmap(7, 3), Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed,
         ConvertedMixed(Bitmap(7, 3))},
        {"trailing_bytes_dropped", mirrowen_test::Appended(fiveByThree, 7), Source::kFile,
         Destination::kFresh, kMixed, 0, 0, kMixed, ConvertedMixed(fiveByThree)},
        // Bytes after the rows that the file's size counts (offset 2), as
        // some writers pad files, are carried over: the size stays true.
        {"padding_counted_by_the_size_kept", padded, Source::kFile, Destination::kFresh, kMixed,
         0, 0, kMixed, paddedConverted},
        {"bytes_past_the_counted_padding_dropped", mirrowen_test::Appended(padded, 3),
         Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed, paddedConverted},
        // A size past the end of the file: the bytes the file has, so the
        // output's size is as true as the input's.
        {"size_past_the_end_keeps_what_there_is", mirrowen_test::CutTo(padded, padded.size() - 1),
         Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed,
         mirrowen_test::CutTo(paddedConverted, padded.size() - 1)},
        {"size_smaller_than_the_rows_keeps_the_rows", smallSize, Source::kFile,
         Destination::kFresh, kMixed, 0, 0, kMixed, ConvertedMixed(smallSize)},
        {"existing_destination_replaced", Bitmap(1, 1), Source::kFile, Destination::kExisting,
         kMixed, 0, 0, kMixed, ConvertedMixed(Bitmap(1, 1))},
        {"zero_width_header_only", HeaderAnd(0, 3, 10), Source::kFile, Destination::kFresh, kOnes,
         0, 0, kOnes, BitmapHeader(0, 3)},
        {"zero_height_header_only", HeaderAnd(3, 0, 10), Source::kFile, Destination::kFresh, kOnes,
         0, 0, kOnes, BitmapHeader(3, 0)},
        {"zero_red_replaced", fourByTwo, Source::kFile, Destination::kFresh, kUnset, 0, 0, kOnes,
         fourByTwo},
        {"width_100000_accepted", wide, Source::kFile, Destination::kFresh, kMixed, 0, 0, kMixed,
         ConvertedMixed(wide)},
        // Sources that are refused before the destination is opened.
        {"source_under_26_bytes", mirrowen_test::CutTo(fourByTwo, 25), Source::kFile,
         Destination::kFresh, kUnset, 0, -1, kUnset, std::nullopt},
        {"header_cut_short", mirrowen_test::CutTo(fourByTwo, 53), Source::kFile,
         Destination::kExisting, kUnset, 0, -1, kUnset, std::nullopt},
        {"rows_cut_short", mirrowen_test::CutTo(fourByTwo, 54 + 23), Source::kFile,
         Destination::kExisting, kUnset, 0, -1, kUnset, std::nullopt},
        {"last_padding_missing", mirrowen_test::CutTo(fiveByThree, fiveByThree.size() - 1),
         Source::kFile, Destination::kFresh, kUnset, 0, -1, kUnset, std::nullopt},
        {"width_above_100000", Bitmap(100001, 1), Source::kFile, Destination::kFresh, kUnset, 0,
         -1, kUnset, std::nullopt},
        {"height_above_100000", HeaderAnd(0, 100001, 0), Source::kFile, Destination::kExisting,
         kUnset, 0, -1, kUnset, std::nullopt},
        {"negative_width", HeaderAnd(-1, 2, 24), Source::kFile, Destination::kFresh, kUnset, 0, -1,
         kUnset, std::nullopt},
        {"negative_height_top_down", HeaderAnd(2, -2, 24), Source::kFile, Destination::kFresh,
         kUnset, 0, -1, kUnset, std::nullopt},
        {"both_negative", HeaderAnd(-2, -2, 24), Source::kFile, Destination::kExisting, kUnset, 0,
         -1, kUnset, std::nullopt},
        {"missing_source", fourByTwo, Source::kMissing, Destination::kFresh, kUnset, 0, 2, kUnset,
         std::nullopt},
        {"source_path_of_261", fourByTwo, Source::kPathOf261, Destination::kFresh, kUnset, 0, -1,
         kUnset, std::nullopt},
        // Failures after the conversion: the zero red factor is already replaced.
        {"null_factors", fourByTwo, Source::kFile, Destination::kExisting, std::nullopt, 0, -1,
         kOnes, std::nullopt},
        {"destination_in_missing_folder", fourByTwo, Source::kFile, Destination::kMissingFolder,
         kUnset, 0, 2, kOnes, std::nullopt},
        {"destination_path_of_261", fourByTwo, Source::kFile, Destination::kPathOf261, kUnset, 0,
         -1, kOnes, std::nullopt},
        {"same_path", fourByTwo, Source::kFile, Destination::kSamePath, kMixed, 0, 13, kMixed,
         std::nullopt},
        {"same_file_other_spelling", fourByTwo, Source::kFile, Destination::kOtherSpelling, kMixed,
         0, 13, kMixed, std::nullopt},
        {"same_file_hard_link", fourByTwo, Source::kFile, Destination::kHardLink, kMixed, 0, 13,
         kMixed, std::nullopt},
    };
#ifndef _WIN32
    // Windows paths stop short of 260 bytes and its symbolic links need
    // privileges.
    cases.push_back({"source_path_of_260", fourByTwo, Source::kPathOf260, Destination::kFresh,
                     kMixed, 0, 0, kMixed, ConvertedMixed(fourByTwo)});
    cases.push_back({"destination_path_of_260", fourByTwo, Source::kFile, Destination::kPathOf260,
                     kMixed, 0, 0, kMixed, ConvertedMixed(fourByTwo)});
    cases.push_back({"same_file_symlink", fourByTwo, Source::kFile, Destination::kSymlink, kMixed,
                     0, 13, kMixed, std::nullopt});
#endif
#ifdef __linux__
    cases.push_back({"unwritable_destination", fourByTwo, Source::kFile, Destination::kDevFull,
                     kMixed, 0, -1, kMixed, std::nullopt});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, PathConvertTest, ::testing::ValuesIn(Cases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
INSTANTIATE_TEST_SUITE_P(Forms, PathConvertTest, ::testing::ValuesIn(FormCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PathConvertTest, NullPathsFail) {
    ScratchDirectory dir;
    const std::string source = dir.File("source.bmp");
    const std::string destination = dir.File("out.bmp");
    mirrowen_test::WriteBytes(source, Bitmap(1, 1));
    RgbTriple factors = kUnset;
    EXPECT_EQ(BmpPathConvert(nullptr, destination.c_str(), &factors, 0), -1);
    EXPECT_EQ(BmpPathConvert(source.c_str(), nullptr, &factors, 0), -1);
    EXPECT_EQ(factors.red, 0.0);
    EXPECT_FALSE(fs::exists(destination));
}

#ifndef _WIN32
// From a FIFO, whose size is not known: the bytes that the file's size
// counts after the rows as far as the writer sends them.
TEST(PathConvertTest, FifoGivesTheCountedBytesItHas) {
    const Bytes padded = mirrowen_test::Padded(Bitmap(5, 3), 2);
    for (const std::size_t sent : {padded.size(), padded.size() - 1}) {
        SCOPED_TRACE(sent);
        ScratchDirectory dir;
        const std::string fifo = dir.File("fifo.bmp");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&fifo, &padded, sent] {
            // A reader that stops early gives a failed write, not SIGPIPE.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            std::FILE* file = std::fopen(fifo.c_str(), "wb");
            if (file != nullptr) {
                std::fwrite(padded.data(), 1, sent, file);
                std::fclose(file);
            }
        });
        RgbTriple factors = kMixed;
        const std::string out = dir.File("out.bmp");
        EXPECT_EQ(BmpPathConvert(fifo.c_str(), out.c_str(), &factors, 0), 0);
        writer.join();
        EXPECT_EQ(mirrowen_test::ReadBytes(out),
                  mirrowen_test::CutTo(ConvertedMixed(padded), sent));
    }
}
#endif

#ifdef __linux__
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(PathConvertTest, FailuresLeaveNoFileOpen) {
    ScratchDirectory dir;
    const std::string good = dir.File("good.bmp");
    const std::string shortRows = dir.File("short.bmp");
    const std::string negative = dir.File("negative.bmp");
    mirrowen_test::WriteBytes(good, Bitmap(5, 3));
    mirrowen_test::WriteBytes(shortRows, mirrowen_test::CutTo(Bitmap(5, 3), 70));
    mirrowen_test::WriteBytes(negative, HeaderAnd(-5, 3, 48));
    const std::string missingFolder = dir.File("missing/out.bmp");
    const std::string out = dir.File("out.bmp");
    RgbTriple factors = kOnes;

    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(BmpPathConvert(dir.File("absent.bmp").c_str(), out.c_str(), &factors, 0), 2);
        ASSERT_EQ(BmpPathConvert(shortRows.c_str(), out.c_str(), &factors, 0), -1);
        ASSERT_EQ(BmpPathConvert(negative.c_str(), out.c_str(), &factors, 0), -1);
        ASSERT_EQ(BmpPathConvert(good.c_str(), out.c_str(), nullptr, 0), -1);
        ASSERT_EQ(BmpPathConvert(good.c_str(), missingFolder.c_str(), &factors, 0), 2);
        ASSERT_EQ(BmpPathConvert(good.c_str(), good.c_str(), &factors, 0), MIRROWEN_SAME_FILE);
        ASSERT_EQ(BmpPathConvert(good.c_str(), "/dev/full", &factors, 0), -1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}
#endif

}  // namespace
