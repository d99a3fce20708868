// SPDX-License-Identifier: MIT
// The mirrowen program converting a photograph-like A4 page against the
// libraries' own round trips with the same settings, each a process of its
// own timed in turns: JPEG to JPEG at 300 dpi against djpeg | cjpeg
// -quality 95 -sample 1x1 (libjpeg-turbo's tools, a decoder and an encoder
// at work at once, as the command's are), PNG to PNG at 150 dpi (zlib takes
// ten times as long) against a libpng decode and encode with libpng's
// defaults (the PNG tool). The page files' directory must not contain a
// quote.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mirrowen.h"
#include "page_image.h"
#include "paired_turns.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

namespace mirrowen_bench {
namespace {

// A4 at 300 dpi; half as wide and high for PNG.
constexpr std::int32_t kPhotoWidth = 2480;
constexpr std::int32_t kPhotoHeight = 3508;

// A smooth picture with a little grain, as a photograph compresses, as a
// bitmap file.
void WritePhotoBitmap(const std::string& path, std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> file = mirrowen_test::BitmapHeader(width, height);
    const std::size_t stride = static_cast<std::size_t>(mirrowen_test::RowBytes(width));
    std::uint32_t grain = 12345;
    for (std::int32_t y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (std::int32_t x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const double wave[3] = {std::sin(7 * u + 3 * v), std::sin(5 * v - 4 * u + 1),
                                    std::sin(9 * u * v + 2)};
            for (int c = 0; c < 3; ++c) {
                const double level = 128 + 100 * wave[c] + static_cast<int>(grain >> 29) - 4;
                row[3 * static_cast<std::size_t>(x) + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
            }
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    mirrowen_test::WriteBytes(path, file);
}

// The pages as bitmaps, and the command's JPEG and PNG files of them, in a
// scratch folder under $TMPDIR (or /tmp), made once and removed at exit.
class PhotoFiles {
public:
    PhotoFiles() {
        WritePhotoBitmap(File("photo-jpg.bmp"), kPhotoWidth, kPhotoHeight);
        WritePhotoBitmap(File("photo-png.bmp"), kPhotoWidth / 2, kPhotoHeight / 2);
        for (const char* format : {"jpg", "png"}) {
            if (!RunTargetProgram(MIRROWEN_COMMAND,
                                  {"convert", "-q", File(std::string("photo-") + format + ".bmp"),
                                   File(std::string("photo.") + format), "--cct", "0"})) {
                std::fprintf(stderr, "mirrowen cannot write photo.%s\n", format);
                std::exit(1);
            }
        }
    }
    std::string File(const std::string& name) const { return directory_.File(name); }

private:
    mirrowen_test::ScratchDirectory directory_;
};

const PhotoFiles& Photo() {
    static const PhotoFiles photo;
    return photo;
}

// The command's conversion of `format` into the same format.
bool Convert(const PhotoFiles& photo, const std::string& format) {
    const std::string settings = std::to_string(kPrintFactors.red) + "," +
                                 std::to_string(kPrintFactors.green) + "," +
                                 std::to_string(kPrintFactors.blue);
    return RunTargetProgram(MIRROWEN_COMMAND,
                            {"convert", "-q", photo.File("photo." + format),
                             photo.File("out." + format), "--cct", std::to_string(kPrintCct),
                             "--factors", settings});
}

void JpegInTurns(benchmark::State& state) {
    const PhotoFiles& photo = Photo();
    const std::string pipeline = "djpeg '" + photo.File("photo.jpg") +
                                 "' | cjpeg -quality 95 -sample 1x1 > '" +
                                 photo.File("out.jpg") + "'";
    if (!RunProgram({"sh", "-c", "command -v djpeg >/dev/null && command -v cjpeg >/dev/null"})) {
        state.SkipWithError("djpeg and cjpeg (libjpeg-turbo-progs) are not installed");
        return;
    }
    TimeInTurns(
        state, [&] { return RunProgram({"sh", "-c", pipeline}); },
        [&] { return Convert(photo, "jpg"); });
}

#ifdef MIRROWEN_PNG_TOOL
void PngInTurns(benchmark::State& state) {
    const PhotoFiles& photo = Photo();
    TimeInTurns(
        state,
        [&] {
            return RunTargetProgram(MIRROWEN_PNG_TOOL,
                                    {photo.File("photo.png"), photo.File("out.png")});
        },
        [&] { return Convert(photo, "png"); });
}

BENCHMARK(PngInTurns)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(JpegInTurns)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace mirrowen_bench
