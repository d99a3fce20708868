// SPDX-License-Identifier: MIT
// BmpBufferConvert: in-place conversion of a caller's 24-bit image.
#include "convert/buffer_convert.h"

#include <cstddef>
#include <type_traits>

#include "convert/gain_pass.h"
#include "convert/row_layout.h"
#include "load_time.h"
#include "mirrowen.h"

namespace {

// The records cross the C interface; their layout is the platform ABI's.
static_assert(sizeof(RgbTriple) == 3 * sizeof(double), "RgbTriple is three packed doubles");
static_assert(offsetof(RgbTriple, red) == 0 && offsetof(RgbTriple, green) == 8 &&
                  offsetof(RgbTriple, blue) == 16,
              "RgbTriple order is red, green, blue");
static_assert(offsetof(BmpBuffer, width) == 0 && offsetof(BmpBuffer, height) == 4 &&
                  offsetof(BmpBuffer, bitsPerPixel) == 8,
              "BmpBuffer starts with three 32-bit fields");
// Three 32-bit fields end at byte 12. An 8-byte pointer needs four bytes of padding and lands at
// 16, while a 4-byte pointer follows at 12 directly.
static_assert(offsetof(BmpBuffer, pixels) == (sizeof(void*) == 8 ? 16 : 12),
              "BmpBuffer.pixels sits at its natural alignment");
static_assert(std::is_standard_layout<BmpBuffer>::value, "BmpBuffer is a C record");

// Depths below 24 would make three-byte pixels run past their rows.
constexpr std::int32_t kMinBitsPerPixel = 24;

}  // namespace

namespace mirrowen {

std::int32_t ConvertBuffer(const PixelKernelChoice& kernels, const BmpBuffer* image,
                           RgbTriple* factors, std::int32_t cct) noexcept {
    // The null test must come first, since the depth is read through the pointer. Depths above 24
    // pass: the depth enters only the stride, and the gain pass is never told of it.
    if (image == nullptr || image->bitsPerPixel < kMinBitsPerPixel) {
        return MIRROWEN_FAILED;
    }
    std::int32_t stride = 0;
    if (!RowStride(image->bitsPerPixel, image->width, &stride)) {
        return MIRROWEN_FAILED;
    }
    // An empty image may have null pixels, because the gain pass returns before it locates a row.
    // It still goes through that pass, so a bad cct or null factors fail even then, and a zero red
    // factor still resets the caller's triple.
    if (image->pixels == nullptr && image->width > 0 && image->height > 0) {
        return MIRROWEN_FAILED;
    }
    // Source and destination are the same pointer, which makes the conversion in place.
    return ApplyGainPass(kernels, image->width, image->height, stride, image->pixels,
                         image->pixels, factors, cct);
}

}  // namespace mirrowen

extern "C" MIRROWEN_API std::int32_t MIRROWEN_CALL BmpBufferConvert(const BmpBuffer* image,
                                                                    RgbTriple* factors,
                                                                    std::int32_t cct) {
    return mirrowen::ConvertBuffer(mirrowen::kLoadTime.pixelKernels, image, factors, cct);
}
