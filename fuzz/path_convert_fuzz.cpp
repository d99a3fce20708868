// SPDX-License-Identifier: MIT
// BmpPathConvert over arbitrary file contents: the input is written to a
// temporary file and converted into a second one.
//
// Checked: the result is 0 exactly when the file holds the header and every
// row of an accepted size, and -1 otherwise; after a failure no destination
// exists; after success the destination is the header as read followed by
// the rows as BmpBufferConvert converts them in memory, padding carried over.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/bitmap_layout.h"
#include "fuzz_input.h"
#include "mirrowen.h"

namespace {

using mirrowen_fuzz::Check;
namespace fs = std::filesystem;

// A directory of this process's own, removed at exit.
class FuzzDirectory {
public:
    FuzzDirectory() {
        std::string pattern = (fs::temp_directory_path() / "mirrowen-fuzz-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr, "a temporary directory can be made");
        path_ = pattern;
    }
    ~FuzzDirectory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzDirectory dir;
    static const std::string source = dir.File("source.bmp");
    static const std::string destination = dir.File("out.bmp");
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(static_cast<bool>(out), "the source can be written");
    }
    std::remove(destination.c_str());

    const RgbTriple given = {0.9, 0.95, 0.5};
    RgbTriple factors = given;
    const std::int32_t result = BmpPathConvert(source.c_str(), destination.c_str(), &factors, 5000);

    bool complete = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t rowBytes = 0;
    if (size >= mirrowen::kBitmapHeaderSize) {
        width = mirrowen::ReadInt32Le(data + mirrowen::kBitmapWidthOffset);
        height = mirrowen::ReadInt32Le(data + mirrowen::kBitmapHeightOffset);
        if (mirrowen::BitmapSizeAccepted(width, height)) {
            rowBytes = static_cast<std::size_t>(mirrowen::BitmapRowSize(width));
            complete = static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(height) <=
                       size - mirrowen::kBitmapHeaderSize;
        }
    }
    Check(result == (complete ? 0 : -1), "0 for a whole bitmap of an accepted size, else -1");
    if (result != 0) {
        Check(!fs::exists(destination), "a failed call leaves no destination");
        return 0;
    }

    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> expected(data, data + mirrowen::kBitmapHeaderSize + pixelBytes);
    RgbTriple inMemory = given;
    BmpBuffer image = {width, height, 24, expected.data() + mirrowen::kBitmapHeaderSize};
    Check(BmpBufferConvert(&image, &inMemory, 5000) == 0, "the rows convert in memory");
    Check(ReadAll(destination) == expected, "the file gives the in-memory conversion");
    Check(std::memcmp(&factors, &given, sizeof factors) == 0, "the factors stay");
    return 0;
}
