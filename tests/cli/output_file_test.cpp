// SPDX-License-Identifier: MIT
// Output files replaced only when whole, on every platform: the new bytes
// in place after Commit, the old file untouched by anything short of it,
// refusals that change nothing, and nothing left beside the output.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "cli/platform/output_file.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using mirrowen_test::Bytes;
using mirrowen_test::ScratchDirectory;

const Bytes kOld = {'o', 'l', 'd'};

// The names in `folder`.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder))) {
        names.insert(entry.path().filename().u8string());
    }
    return names;
}

// A new output of 100 000 bytes written in pieces of 1000, as an encoder
// writes.
Bytes WriteInPieces(mirrowen_cli::OutputFile* file) {
    Bytes all;
    for (int piece = 0; piece < 100; ++piece) {
        const Bytes bytes(1000, static_cast<std::uint8_t>(piece));
        EXPECT_TRUE(file->Write(bytes.data(), bytes.size())) << file->error();
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    return all;
}

TEST(OutputFileTest, ReplacesOnlyAtCommit) {
    ScratchDirectory dir;
    const std::string out = dir.File("out.png");
    mirrowen_test::WriteBytes(out, kOld);
    mirrowen_cli::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(out, &error)) << error;
    EXPECT_FALSE(file.direct());
    const Bytes written = WriteInPieces(&file);
    // Until Commit, readers see the old file.
    EXPECT_EQ(mirrowen_test::ReadBytes(out), kOld);
    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ(mirrowen_test::ReadBytes(out), written);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.png"});
}

TEST(OutputFileTest, NewFile) {
    ScratchDirectory dir;
    const std::string out = dir.File("new.bmp");
    mirrowen_cli::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(out, &error)) << error;
    const Bytes written = WriteInPieces(&file);
    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ(mirrowen_test::ReadBytes(out), written);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"new.bmp"});
}

// Destroyed without a Commit (a failure before the end of the image), the
// output stays as it was, there or not, and nothing is left beside it.
TEST(OutputFileTest, DestroyedWithoutCommitKeepsTheOldFile) {
    ScratchDirectory dir;
    for (const bool old : {true, false}) {
        const std::string out = dir.File(old ? "old.tif" : "none.tif");
        if (old) {
            mirrowen_test::WriteBytes(out, kOld);
        }
        {
            mirrowen_cli::OutputFile file;
            std::string error;
            ASSERT_TRUE(file.Open(out, &error)) << error;
            WriteInPieces(&file);
        }
        EXPECT_EQ(mirrowen_test::ReadBytes(out), old ? std::optional<Bytes>(kOld) : std::nullopt);
    }
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"old.tif"});
}

// What Open refuses changes nothing.
TEST(OutputFileTest, RefusesWhatItCannotReplace) {
    ScratchDirectory dir;
    const std::string readOnly = dir.File("read-only.jpg");
    mirrowen_test::WriteBytes(readOnly, kOld);
    fs::permissions(fs::u8path(readOnly),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(fs::u8path(dir.File("folder")));
    struct Refusal {
        std::string path;
        std::string error;
    };
    const Refusal refusals[] = {{readOnly, "the file is read-only"},
                                {dir.File("folder"), "it is a folder"},
                                {dir.File("missing/out.bmp"), "cannot make a new file"}};
    for (const Refusal& refusal : refusals) {
        mirrowen_cli::OutputFile file;
        std::string error;
        EXPECT_FALSE(file.Open(refusal.path, &error)) << refusal.path;
        EXPECT_NE(error.find(refusal.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_FALSE(file.Write(kOld.data(), kOld.size()));
        EXPECT_FALSE(file.Commit(&error));
    }
    EXPECT_EQ(mirrowen_test::ReadBytes(readOnly), kOld);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"folder", "read-only.jpg"}));
    fs::permissions(fs::u8path(readOnly), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
