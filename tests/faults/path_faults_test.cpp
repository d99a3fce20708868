// SPDX-License-Identifier: MIT
// BmpPathConvert against sources and destinations that fail in every way a
// file can: every truncation, things that are not regular files, denied
// access, and thousands of failures in a row without a descriptor left open.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "convert/path_convert.h"
#include "mirrowen.h"
#include "open_descriptors.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

namespace {

using mirrowen_test::Bitmap;
using mirrowen_test::Bytes;
using mirrowen_test::ScratchDirectory;
namespace fs = std::filesystem;

const RgbTriple kUnset = {0, 0.3, 0.3};  // red 0: replaced only once the rows are converted

// Whether this process may open files whatever their permissions say
// (root in a container, for instance), so that access cannot be denied.
bool PermissionsIgnored(const ScratchDirectory& dir) {
    const std::string probe = dir.File("probe");
    mirrowen_test::WriteBytes(probe, Bytes{1});
    fs::permissions(probe, fs::perms::none);
    const bool readable = access(probe.c_str(), R_OK) == 0;
    fs::remove(probe);
    return readable;
}

TEST(PathFaultTest, EveryTruncationFailsWithoutDestination) {
    ScratchDirectory dir;
    // Padded rows (width 5): cuts inside pixels and inside padding.
    const Bytes bitmap = Bitmap(5, 3);
    const std::string source = dir.File("cut.bmp");
    const std::string destination = dir.File("out.bmp");
    for (std::size_t size = 0; size < bitmap.size(); ++size) {
        mirrowen_test::WriteBytes(source, mirrowen_test::CutTo(bitmap, size));
        RgbTriple factors = kUnset;
        ASSERT_EQ(BmpPathConvert(source.c_str(), destination.c_str(), &factors, 5000), -1)
            << size << " bytes";
        ASSERT_FALSE(fs::exists(destination)) << size << " bytes";
        ASSERT_EQ(factors.red, 0.0) << size << " bytes";
    }
    mirrowen_test::WriteBytes(source, bitmap);
    RgbTriple factors = kUnset;
    EXPECT_EQ(BmpPathConvert(source.c_str(), destination.c_str(), &factors, 5000), 0);
    EXPECT_EQ(fs::file_size(destination), bitmap.size());
}

struct OddPathCase {
    const char* name;
    const char* source;       // relative to the scratch directory, or absolute
    const char* destination;  // likewise
    std::int32_t expectedResult;
    std::size_t expectedOutputBytes;  // 0: no destination file afterwards
};

void PrintTo(const OddPathCase& c, std::ostream* os) { *os << c.name; }

class OddPathTest : public ::testing::TestWithParam<OddPathCase> {};

// The scratch directory holds good.bmp (4 x 2), a directory folder/ and
// nothing else.
TEST_P(OddPathTest, FailsCleanly) {
    const OddPathCase& c = GetParam();
    ScratchDirectory dir;
    mirrowen_test::WriteBytes(dir.File("good.bmp"), Bitmap(4, 2));
    fs::create_directory(dir.File("folder"));
    auto resolve = [&dir](const char* path) {
        return path[0] == '/' ? std::string(path) : dir.File(path);
    };
    const std::string destination = resolve(c.destination);
    RgbTriple factors = {1, 1, 1};
    EXPECT_EQ(BmpPathConvert(resolve(c.source).c_str(), destination.c_str(), &factors, 0),
              c.expectedResult);
    if (destination.rfind("/dev/", 0) == 0 || fs::is_directory(destination)) {
        return;
    }
    if (c.expectedOutputBytes == 0) {
        EXPECT_FALSE(fs::exists(destination));
    } else {
        EXPECT_EQ(fs::file_size(destination), c.expectedOutputBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddPathTest,
    ::testing::Values(
        OddPathCase{"missing_source", "absent.bmp", "out.bmp", 2, 0},
        OddPathCase{"source_in_missing_folder", "absent/good.bmp", "out.bmp", 2, 0},
        OddPathCase{"source_below_a_file", "good.bmp/x.bmp", "out.bmp", 20, 0},  // ENOTDIR
        // A directory opens for reading on Linux, but gives no bytes.
        OddPathCase{"directory_source", "folder", "out.bmp", -1, 0},
        OddPathCase{"empty_device_source", "/dev/null", "out.bmp", -1, 0},
        // An endless device of zeros: a 0 x 0 header and no rows.
        OddPathCase{"zero_device_source", "/dev/zero", "out.bmp", 0, 54},
        OddPathCase{"directory_destination", "good.bmp", "folder", 21, 0},  // EISDIR
        OddPathCase{"full_device_destination", "good.bmp", "/dev/full", -1, 0},
        OddPathCase{"destination_below_a_file", "good.bmp", "good.bmp/out.bmp", 20, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PathFaultTest, DeniedAccessGivesItsErrorNumber) {
    ScratchDirectory dir;
    if (PermissionsIgnored(dir)) {
        GTEST_SKIP() << "this process reads files whatever their permissions (root)";
    }
    const std::string locked = dir.File("locked.bmp");
    mirrowen_test::WriteBytes(locked, Bitmap(4, 2));
    fs::permissions(locked, fs::perms::none);
    const std::string closedFolder = dir.File("closed");
    fs::create_directory(closedFolder);
    fs::permissions(closedFolder, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string good = dir.File("good.bmp");
    mirrowen_test::WriteBytes(good, Bitmap(4, 2));
    RgbTriple factors = {1, 1, 1};
    EXPECT_EQ(BmpPathConvert(locked.c_str(), dir.File("out.bmp").c_str(), &factors, 0), 13);
    EXPECT_EQ(BmpPathConvert(good.c_str(), (closedFolder + "/out.bmp").c_str(), &factors, 0), 13);
    EXPECT_FALSE(fs::exists(dir.File("out.bmp")));
    fs::permissions(closedFolder, fs::perms::owner_all);
}

// A file size limit makes the third of the 1024-byte pieces short; the
// limit and the signal it raises are restored afterwards.
TEST(PathFaultTest, APieceWrittenShortFailsTheCall) {
    ScratchDirectory dir;
    const std::string source = dir.File("source.bmp");
    const std::string destination = dir.File("out.bmp");
    mirrowen_test::WriteBytes(source, Bitmap(100, 30));
    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 3000;
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    RgbTriple factors = {1, 1, 1};
    const std::int32_t result =
        mirrowen::ConvertBitmapFile(source.c_str(), destination.c_str(), &factors, 0, 1024);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(fs::file_size(destination), 3000u);  // what was written stays
}

TEST(PathFaultTest, ThousandsOfFailuresLeaveNoDescriptorOpen) {
    ScratchDirectory dir;
    const Bytes bitmap = Bitmap(5, 3);
    const std::string good = dir.File("good.bmp");
    const std::string cut = dir.File("cut.bmp");
    const std::string out = dir.File("out.bmp");
    mirrowen_test::WriteBytes(good, bitmap);
    mirrowen_test::WriteBytes(cut, mirrowen_test::CutTo(bitmap, 80));
    fs::create_directory(dir.File("folder"));
    RgbTriple factors = {1, 1, 1};

    const std::size_t before = mirrowen_test::OpenDescriptors();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(BmpPathConvert(cut.c_str(), out.c_str(), &factors, 5000), -1);
        ASSERT_EQ(BmpPathConvert(dir.File("folder").c_str(), out.c_str(), &factors, 5000), -1);
        ASSERT_EQ(BmpPathConvert(good.c_str(), dir.File("folder").c_str(), &factors, 5000), 21);
        ASSERT_EQ(BmpPathConvert(good.c_str(), "/dev/full", &factors, 5000), -1);
        ASSERT_EQ(BmpPathConvert(good.c_str(), good.c_str(), &factors, 5000), MIRROWEN_SAME_FILE);
    }
    EXPECT_EQ(mirrowen_test::OpenDescriptors(), before);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
