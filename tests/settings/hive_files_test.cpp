// SPDX-License-Identifier: MIT
// Which machine-wide file is there: one decision, which both the reader
// (GetTemperFollowValue in automatic mode) and SystemHiveFile, the place the
// command writes to, take, whatever stands at the first place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "mirrowen.h"
#include "reg_text.h"
#include "settings/hive_files.h"
#include "settings/settings_keys.h"
#include "xdg_environment.h"

namespace mirrowen_test {
namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kAutomatic = kHeader + Section(mirrowen::Hive::kCurrentUser) + "\n" +
                               Name(mirrowen::kModeValue) + "=dword:00000001\n";
// A machine-wide file with the sensor setting `sensorHex` (eight hex
// digits).
std::string Machine(const std::string& sensorHex) {
    return kHeader + Section(mirrowen::Hive::kLocalMachine) + "\n" +
           Name(mirrowen::kSensorCctValue) + "=dword:" + sensorHex + "\n";
}
const std::string kFirst = Machine("00000011");
const std::string kSecond = Machine("00000022");

// What stands at the first place of XDG_CONFIG_DIRS.
enum class First {
    kNothing,
    kFile,            // a settings file with sensor setting 0x11
    kDirectory,       // there, but no regular file
    kFifo,            // there, opened without blocking, but no regular file
    kUnreadableFile,  // mode 0 (root reads it all the same)
    kDanglingLink,    // a link to nothing: no file there
    kLinkLoop,        // a link to itself: there, but it cannot be opened
    kFileAsFolder,    // its mirrowen folder is a file: no file there
};

struct PlaceCase {
    const char* name;
    First first;
    bool second;          // the second place holds a file with sensor setting 0x22
    int chosen;           // the place SystemHiveFile names: 0 or 1
    std::int32_t sensor;  // what the reader finds, 0 for nothing readable
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

void Place(const XdgEnvironment& xdg, First first) {
    const std::string file = xdg.SystemFile(0);
    const std::string folder = std::filesystem::path(file).parent_path().string();
    switch (first) {
        case First::kNothing: break;
        case First::kFile: WriteWholeFile(file, kFirst); break;
        case First::kDirectory: std::filesystem::create_directories(file); break;
        case First::kFifo:
            std::filesystem::create_directories(folder);
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
            break;
        case First::kUnreadableFile:
            WriteWholeFile(file, kFirst);
            ASSERT_EQ(chmod(file.c_str(), 0), 0);
            break;
        case First::kDanglingLink:
            std::filesystem::create_directories(folder);
            std::filesystem::create_symlink(folder + "/missing.reg", file);
            break;
        case First::kLinkLoop:
            std::filesystem::create_directories(folder);
            std::filesystem::create_symlink(file, file);
            break;
        case First::kFileAsFolder: WriteWholeFile(folder, "not a folder"); break;
    }
}

class SystemHivePlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(SystemHivePlace, TheReaderAndTheWriterTakeTheSameFile) {
    const PlaceCase& c = GetParam();
    XdgEnvironment xdg;
    WriteWholeFile(xdg.UserFile(), kAutomatic);
    Place(xdg, c.first);
    if (c.second) {
        WriteWholeFile(xdg.SystemFile(1), kSecond);
    }
    EXPECT_EQ(mirrowen::SystemHiveFile(), xdg.SystemFile(c.chosen));

    std::int32_t expected = c.sensor;
    if (c.first == First::kUnreadableFile && access(xdg.SystemFile(0).c_str(), R_OK) == 0) {
        expected = 0x11;  // the permissions do not hold this process back
    }
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), MIRROWEN_OK);
    EXPECT_EQ(cct, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemHivePlace,
    testing::Values(PlaceCase{"Nothing", First::kNothing, true, 1, 0x22},
                    PlaceCase{"NothingAnywhere", First::kNothing, false, 0, 0},
                    PlaceCase{"File", First::kFile, true, 0, 0x11},
                    PlaceCase{"Directory", First::kDirectory, true, 0, 0},
                    PlaceCase{"Fifo", First::kFifo, true, 0, 0},
                    PlaceCase{"UnreadableFile", First::kUnreadableFile, true, 0, 0},
                    PlaceCase{"DanglingLink", First::kDanglingLink, true, 1, 0x22},
                    PlaceCase{"LinkLoop", First::kLinkLoop, true, 0, 0},
                    PlaceCase{"FileAsFolder", First::kFileAsFolder, true, 1, 0x22}),
    [](const testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace mirrowen_test
