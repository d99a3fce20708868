// SPDX-License-Identifier: MIT
// BmpPathConvert over arbitrary file contents: the input is written to a
// temporary file and converted into a second one.
//
// Checked against the rule restated here on its own, as the reference: a
// file marked "BM" is converted only with a 40-, 52-, 56-, 108- or 124-byte
// information header, 24 bits per pixel, no compression, a pixel data offset
// from the end of the headers to the end of the file, and every row (and a
// profile that a 124-byte header places after the rows) present; a file
// without the mark has its rows at byte 54. The result is 0 exactly for
// those, and -1 otherwise; after a failure no destination exists; after
// success the destination is the file's bytes up to the end of the rows (or
// of the profile, or as far as a marked file's size counts bytes after
// them) with the rows as BmpBufferConvert converts them in memory.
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

// Where the rows of a file that must convert lie, and how much of it the
// destination gets.
struct Converted {
    std::size_t pixels;
    std::int32_t width;
    std::int32_t height;
    std::size_t kept;
};

bool Reference(const std::uint8_t* d, std::size_t n, Converted* out) {
    auto u16 = [d](std::size_t at) { return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::uint64_t headers = 54;
    std::uint64_t pixels = 54;
    std::uint32_t headerSize = 0;
    const bool marked = n >= 2 && d[0] == 'B' && d[1] == 'M';
    if (marked) {
        if (n < 18) {
            return false;
        }
        headerSize = u32(14);
        if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
            headerSize != 124) {
            return false;
        }
        headers = 14 + headerSize;
        if (n < headers || u16(28) != 24 || u32(30) != 0) {
            return false;
        }
        pixels = u32(10);
        if (pixels < headers || pixels > n) {
            return false;
        }
    } else if (n < 54) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(u32(18));
    const auto height = static_cast<std::int32_t>(u32(22));
    if (width < 0 || height < 0 || width > 100000 || height > 100000) {
        return false;
    }
    const std::uint64_t rowsEnd = pixels + std::uint64_t((3 * width + 3) / 4 * 4) * height;
    std::uint64_t kept = rowsEnd;
    const std::uint32_t space = headerSize == 124 ? u32(70) : 0;
    if (space == 0x4C494E4B || space == 0x4D424544) {  // 'LINK', 'MBED'
        const std::uint64_t start = 14 + std::uint64_t{u32(126)};
        const std::uint64_t end = start + u32(130);
        if (end > start && rowsEnd > pixels && start < rowsEnd && end > pixels) {
            return false;  // the profile would share bytes with the rows
        }
        kept = end > start && end > kept ? end : kept;
    }
    if (kept > n) {
        return false;
    }
    // And on to where a marked file's size (offset 2) says it ends, as far
    // as the file goes.
    const std::uint64_t counted = marked ? u32(2) : 0;
    if (counted > kept) {
        kept = counted < n ? counted : n;
    }
    *out = {static_cast<std::size_t>(pixels), width, height, static_cast<std::size_t>(kept)};
    return true;
}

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

    Converted layout = {};
    const bool converts = Reference(data, size, &layout);
    Check(result == (converts ? 0 : -1), "0 exactly for a file the rule converts, else -1");
    if (result != 0) {
        Check(!fs::exists(destination), "a failed call leaves no destination");
        return 0;
    }

    std::vector<std::uint8_t> expected(data, data + layout.kept);
    RgbTriple inMemory = given;
    BmpBuffer image = {layout.width, layout.height, 24, expected.data() + layout.pixels};
    Check(BmpBufferConvert(&image, &inMemory, 5000) == 0, "the rows convert in memory");
    Check(ReadAll(destination) == expected, "the file gives the in-memory conversion");
    Check(std::memcmp(&factors, &given, sizeof factors) == 0, "the factors stay");
    return 0;
}
