// A fresh directory for one test's files, removed with everything in it.
#ifndef MIRROWEN_TESTS_CLI_SCRATCH_DIR_H
#define MIRROWEN_TESTS_CLI_SCRATCH_DIR_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Gives the running test a folder under the system's temporary directory, named after its suite
// and test and emptied at the start, and reads files back as bytes; it must be made inside a
// running test, and a second one there would empty and share the same folder.
class ScratchDir {
public:
    ScratchDir() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("mirrowen-") + test->test_suite_name() + "-" + test->name();
        for (char& c : name) {
            // Parameterized tests have '/' in their names, which would otherwise make nested
            // folders.
            if (c == '/') {
                c = '-';
            }
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

#endif
