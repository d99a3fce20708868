// SPDX-License-Identifier: MIT
// The file converter reading and writing in small pieces: files of many
// pieces convert to the same bytes, and the refusals stay as they are.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "convert/path_convert.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

namespace {

using mirrowen_test::Bytes;

class PathPiecesTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PathPiecesTest, ManyPiecesGiveTheWholeFile) {
    mirrowen_test::ScratchDirectory dir;
    const std::string source = dir.File("source.bmp");
    const std::string destination = dir.File("out.bmp");
    // Headers, rows and a profile after a gap, each across several pieces.
    mirrowen_test::BitmapForm form;
    form.headerSize = 124;
    form.profileBytes = 300;
    form.profileGap = 5;
    const Bytes bitmap = mirrowen_test::Bitmap(37, 11, form);
    mirrowen_test::WriteBytes(source, mirrowen_test::Appended(bitmap, 3));
    RgbTriple factors = {0.5, 0.25, 0.75};
    ASSERT_EQ(mirrowen::ConvertBitmapFile(source.c_str(), destination.c_str(), &factors, 0,
                                          GetParam()),
              0);
    EXPECT_EQ(mirrowen_test::ReadBytes(destination),
              mirrowen_test::Converted(bitmap, form, 0.5, 0.25, 0.75));

    // Cut inside the last piece of the profile: refused, nothing written.
    std::filesystem::remove(destination);
    mirrowen_test::WriteBytes(source, mirrowen_test::CutTo(bitmap, bitmap.size() - 1));
    EXPECT_EQ(mirrowen::ConvertBitmapFile(source.c_str(), destination.c_str(), &factors, 0,
                                          GetParam()),
              -1);
    EXPECT_FALSE(std::filesystem::exists(destination));
}

// Pieces smaller than the headers, than a row, and than the file.
INSTANTIATE_TEST_SUITE_P(PieceSizes, PathPiecesTest, ::testing::Values(1, 7, 100, 1000),
                         [](const auto& testCase) {
                             return "piece_" + std::to_string(testCase.param);
                         });

}  // namespace
