// SPDX-License-Identifier: MIT
// Writing seed files, DIR/<target>/<name>, and the seed sets that files of
// their own write.
#ifndef MIRROWEN_FUZZ_SEEDS_SEED_WRITER_H
#define MIRROWEN_FUZZ_SEEDS_SEED_WRITER_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mirrowen_fuzz {

using Bytes = std::vector<std::uint8_t>;

class SeedWriter {
public:
    explicit SeedWriter(std::filesystem::path root) : root_(std::move(root)) {}

    void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
        const std::filesystem::path dir = root_ / target;
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + (dir / name).string());
        }
    }

    void WriteText(const std::string& target, const std::string& name, const std::string& text) {
        Write(target, name, Bytes(text.begin(), text.end()));
    }

private:
    std::filesystem::path root_;
};

// image_codec: files of every form each decoder reads (image_seeds.cpp).
void ImageCodecSeeds(SeedWriter& seeds);

// raster_pass: streams of every raster form (raster_seeds.cpp).
void RasterPassSeeds(SeedWriter& seeds);

}  // namespace mirrowen_fuzz

#endif
