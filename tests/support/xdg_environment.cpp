// SPDX-License-Identifier: MIT
#include "xdg_environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace mirrowen_test {

XdgEnvironment::XdgEnvironment() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mirrowen-settings-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the buffer must be writable and holds the
    // real directory name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    root_ = pattern;
    // HOME differs from XDG_CONFIG_HOME, so a lookup that goes through HOME doesn't land on
    // UserFile().
    const std::string values[][2] = {
        {"HOME", root_ + "/nohome"},
        {"XDG_CONFIG_HOME", root_ + "/home"},
        {"XDG_CONFIG_DIRS", root_ + "/dir0:" + root_ + "/dir1:" + root_ + "/dir2"},
    };
    for (const auto& variable : values) {
        const char* old = std::getenv(variable[0].c_str());
        // The flag keeps an unset variable apart from one set to an empty string; the destructor
        // unsets the first and restores the second.
        saved_.push_back({variable[0], old != nullptr, old != nullptr ? old : ""});
        setenv(variable[0].c_str(), variable[1].c_str(), 1);
    }
}

XdgEnvironment::~XdgEnvironment() {
    for (const Saved& variable : saved_) {
        if (variable.set) {
            setenv(variable.name.c_str(), variable.value.c_str(), 1);
        } else {
            unsetenv(variable.name.c_str());
        }
    }
    // With an error_code, a failed removal is reported there instead of thrown out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string XdgEnvironment::UserFile() const { return root_ + "/home/mirrowen/user.reg"; }

// Only 0 to 2 match XDG_CONFIG_DIRS; 1 gives <root>/dir1/mirrowen/system.reg.
std::string XdgEnvironment::SystemFile(int index) const {
    return root_ + "/dir" + std::to_string(index) + "/mirrowen/system.reg";
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Existing content is replaced, and binary mode prevents newline translation.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace mirrowen_test
