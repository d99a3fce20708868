// SPDX-License-Identifier: MIT
// Bitmaps of every form that tools write (bitmap_form_cases.h), converted
// into bitmaps of their own form from files and through pipes: the bytes
// the library's 24-bit path gives their colours, every other byte kept.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bitmap_form_cases.h"
#include "chart_files.h"

namespace {

using mirrowen_test::FormCase;

class BitmapFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(BitmapFormTest, ConvertsItsColoursAndKeepsTheRest) {
    const FormCase& c = GetParam();
    ScratchDirectory dir;
    const Bytes bitmap = mirrowen_test::Bitmap(c.width, c.height, c.form);
    const std::string source = dir.File("source.bmp");
    mirrowen_test::WriteBytes(source, bitmap);
    const Bytes expected = mirrowen_test::ExpectedSameForm(bitmap, c, dir);
    ASSERT_NE(expected, bitmap) << "the colours change";
    const mirrowen_cli::Arguments settings = {"--cct", "5000", "--factors", "0.9,0.95,1"};
    mirrowen_cli::Arguments args = {"convert", "-q", source, dir.File("out.bmp")};
    args.insert(args.end(), settings.begin(), settings.end());
    std::string err;
    ASSERT_EQ(RunCommand(args, nullptr, &err), 0) << err;
    EXPECT_EQ(FileBytes(dir.File("out.bmp")), expected);

    // Through a pipe, read front to back: the same bytes.
    std::istringstream in(std::string(bitmap.begin(), bitmap.end()));
    std::ostringstream out;
    std::ostringstream errors;
    mirrowen_cli::Arguments piped = {"convert", "-q", "-", "-"};
    piped.insert(piped.end(), settings.begin(), settings.end());
    ASSERT_EQ(mirrowen_cli::RunMirrowen(piped, mirrowen_cli::Console{in, out, errors, false}), 0)
        << errors.str();
    const std::string written = out.str();
    EXPECT_EQ(Bytes(written.begin(), written.end()), expected);
}

// At setting 0 with factors 1, every byte stays: widening and narrowing give
// every value back, and nothing else is touched.
TEST_P(BitmapFormTest, KeepsEveryByteAtTheIdentity) {
    const FormCase& c = GetParam();
    ScratchDirectory dir;
    const Bytes bitmap = mirrowen_test::Bitmap(c.width, c.height, c.form);
    mirrowen_test::WriteBytes(dir.File("source.bmp"), bitmap);
    std::string err;
    ASSERT_EQ(RunCommand({"convert", "-q", dir.File("source.bmp"), dir.File("out.bmp"), "--cct",
                          "0", "--factors", "1,1,1"},
                         nullptr, &err),
              0)
        << err;
    EXPECT_EQ(FileBytes(dir.File("out.bmp")), bitmap);
}

INSTANTIATE_TEST_SUITE_P(Forms, BitmapFormTest, ::testing::ValuesIn(mirrowen_test::FormCases()),
                         [](const ::testing::TestParamInfo<FormCase>& p) { return p.param.name; });

}  // namespace
