// SPDX-License-Identifier: MIT
#include "cli/model/chart.h"

#include <array>
#include <cstddef>

namespace mirrowen_cli {

namespace {

// Paints a fixed chart pixel by pixel. MakeTestChart walks the rows of the bitmap, asks ChartColor
// for the colour at each picture position and stores it as blue, green, red. ChartColor chooses by
// row between the patch table, the hue ramp that Hue computes and a grey ramp. There is no input,
// so each call yields the same bytes.
struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// These sizes depend on each other: 8 patches x 48 = 384 columns, and a wider chart would index
// past the patch table. 4 x 48 + 32 = 224, which leaves rows 224 to 255 for the grey ramp.
constexpr std::int32_t kWidth = 384;
constexpr std::int32_t kHeight = 256;
constexpr std::int32_t kPatch = 48;
constexpr std::int32_t kPatchRows = 4;
constexpr std::int32_t kRampHeight = 32;

// Patch colours, top row first, left to right.
constexpr std::array<std::array<Rgb, 8>, kPatchRows> kPatches = {{
    {{{0, 0, 0}, {36, 36, 36}, {73, 73, 73}, {109, 109, 109},
      {146, 146, 146}, {182, 182, 182}, {219, 219, 219}, {255, 255, 255}}},
    {{{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
      {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {0, 0, 0}}},
    {{{255, 128, 128}, {255, 255, 128}, {128, 255, 128}, {128, 255, 255},
      {128, 128, 255}, {255, 128, 255}, {255, 192, 128}, {192, 160, 128}}},
    {{{128, 0, 0}, {128, 128, 0}, {0, 128, 0}, {0, 128, 128},
      {0, 0, 128}, {128, 0, 128}, {128, 64, 0}, {64, 64, 64}}},
}};

// Fully saturated hue at position x of `width`: red, yellow, green, cyan,
// blue, magenta and back towards red.
Rgb Hue(std::int32_t x, std::int32_t width) {
    // Six segments of 255 steps. At width 384, x = 100 gives h = 398: segment 1, offset 143, so
    // {112, 255, 0}. The last column gives 1526, still in segment 5.
    const std::int32_t h = x * 6 * 255 / width;  // 0 .. 6 x 255
    const auto up = static_cast<std::uint8_t>(h % 255);
    const auto down = static_cast<std::uint8_t>(255 - h % 255);
    switch (h / 255) {
        case 0: return {255, up, 0};
        case 1: return {down, 255, 0};
        case 2: return {0, 255, up};
        case 3: return {0, down, 255};
        case 4: return {up, 0, 255};
        default: return {255, 0, down};
    }
}

// The colour at column x of picture row y, counted from the top.
Rgb ChartColor(std::int32_t x, std::int32_t y) {
    if (y < kPatchRows * kPatch) {
        return kPatches[static_cast<std::size_t>(y / kPatch)][static_cast<std::size_t>(x / kPatch)];
    }
    if (y < kPatchRows * kPatch + kRampHeight) {
        return Hue(x, kWidth);
    }
    // Dividing by kWidth - 1 lets the ramp reach both ends: column 0 is 0 and column 383 is 255.
    const auto grey = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
    return {grey, grey, grey};
}

}  // namespace

Bitmap MakeTestChart() {
    Bitmap chart;
    chart.width = kWidth;
    chart.height = kHeight;
    const std::int32_t stride = BitmapRowStride(kWidth);
    chart.pixels.assign(static_cast<std::size_t>(stride) * kHeight, 0);
    for (std::int32_t row = 0; row < kHeight; ++row) {
        // Bitmap rows run bottom-up.
        const std::int32_t y = kHeight - 1 - row;
        std::uint8_t* out = chart.pixels.data() + static_cast<std::ptrdiff_t>(row) * stride;
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const Rgb c = ChartColor(x, y);
            out[3 * x + 0] = c.blue;
            out[3 * x + 1] = c.green;
            out[3 * x + 2] = c.red;
        }
    }
    return chart;
}

}  // namespace mirrowen_cli
