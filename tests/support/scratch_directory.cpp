// SPDX-License-Identifier: MIT
#include "scratch_directory.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace mirrowen_test {

namespace fs = std::filesystem;

// Gives a test a directory of its own below the system's temporary one, and reads and writes whole
// files. The constructor tries random names until one is new, and the destructor removes the tree.
ScratchDirectory::ScratchDirectory() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("mirrowen-" + std::to_string(random()));
        // False means the directory already exists: another name is tried, so a directory in use
        // is not taken over.
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no temporary directory could be created");
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload reports a failure without throwing from the destructor.
    fs::remove_all(path_, ignored);
}

std::string ScratchDirectory::File(const std::string& name) const { return path_ + "/" + name; }

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors of buffered writes, and also catches a failed open.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::optional<Bytes> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace mirrowen_test
