// SPDX-License-Identifier: MIT
// A fresh temporary directory for tests that read and write files.
#ifndef MIRROWEN_TESTS_SUPPORT_SCRATCH_DIRECTORY_H
#define MIRROWEN_TESTS_SUPPORT_SCRATCH_DIRECTORY_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirrowen_test {

using Bytes = std::vector<std::uint8_t>;

// Created empty, removed with everything in it afterwards.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The absolute path of the directory, without a trailing separator.
    const std::string& Path() const { return path_; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;

private:
    std::string path_;
};

// Writes `bytes` to `path`, replacing it.
void WriteBytes(const std::string& path, const Bytes& bytes);
// The whole content of `path`, or nothing when it cannot be opened.
std::optional<Bytes> ReadBytes(const std::string& path);

}  // namespace mirrowen_test

#endif
