// SPDX-License-Identifier: MIT
// BmpBufferConvert with arbitrary records over a heap block of exactly the
// size the record implies, (height - 1) * stride + 3 * width bytes, so that
// AddressSanitizer sees any byte read or written past the image.
//
// Input: width, height, bitsPerPixel, cct (int32 each), the red, green and
// blue factors (doubles), a flag byte (bit 0: null pixels, bit 1: null
// factors, bit 2: null image, bits 3-5: the kernel, modulo one more than the
// kernels: 0 is BmpBufferConvert itself with the kernels chosen at load
// time, k the k-th kernel of the name table as MIRROWEN_KERNEL would choose
// it on this processor, for every size, behind the same checks), then the
// pixel bytes, repeated to fill the block. Checked: the result is 0 or -1;
// -1 exactly for the records that are refused, and then nothing changed;
// after 0 the factor triple follows the zero-red rule and every byte, row
// padding included, is the reference kernel's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

#include "color/blackbody_gains.h"
#include "convert/buffer_convert.h"
#include "convert/kernels/kernel_choice.h"
#include "convert/kernels/pixel_kernels.h"
#include "convert/kernels/scalar_kernel.h"
#include "convert/row_layout.h"
#include "fuzz_input.h"
#include "load_time.h"
#include "mirrowen.h"

namespace {

using mirrowen_fuzz::Check;

// Larger images teach the fuzzer nothing new and slow it down; this still
// reaches every kernel the pass may choose by size.
constexpr std::int64_t kMaxImageBytes = 512 * 1024;

bool SameBits(const RgbTriple& a, const RgbTriple& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirrowen_fuzz::FuzzInput input(data, size);
    BmpBuffer image = {input.Int32(), input.Int32(), input.Int32(), nullptr};
    const std::int32_t cct = input.Int32();
    RgbTriple factors = {input.Double(), input.Double(), input.Double()};
    const std::uint8_t flags = input.Byte();
    const bool nullPixels = (flags & 1) != 0;
    const bool nullFactors = (flags & 2) != 0;
    const bool nullImage = (flags & 4) != 0;
    constexpr int kKernels = static_cast<int>(std::size(mirrowen::kPixelKernelNames));
    const int kernel = ((flags >> 3) & 7) % (kKernels + 1);

    std::int32_t stride = 0;
    const bool strideFits = mirrowen::RowStride(image.bitsPerPixel, image.width, &stride);
    const bool hasPixels = image.width > 0 && image.height > 0;
    const bool badRecord = image.bitsPerPixel < 24 || !strideFits;
    const std::int64_t bytes =
        strideFits && hasPixels
            ? static_cast<std::int64_t>(image.height - 1) * stride + 3 * std::int64_t{image.width}
            : 0;
    if (bytes > kMaxImageBytes && !badRecord) {
        return 0;  // a valid image too large to fuzz with
    }
    // A refused record never reaches its pixels: an empty block shows any access.
    const std::size_t blockSize = badRecord ? 0 : static_cast<std::size_t>(bytes);
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[blockSize]);
    for (std::size_t at = 0; at < blockSize;) {
        const std::size_t n = std::min(blockSize - at, input.RestSize());
        if (n == 0) {
            std::memset(block.get(), 0, blockSize);
            break;
        }
        std::memcpy(block.get() + at, input.Rest(), n);
        at += n;
    }
    image.pixels = nullPixels ? nullptr : block.get();
    const std::unique_ptr<std::uint8_t[]> before(new std::uint8_t[blockSize]);
    if (blockSize > 0) {
        std::memcpy(before.get(), block.get(), blockSize);
    }
    const RgbTriple factorsBefore = factors;

    RgbTriple gains = {1.0, 1.0, 1.0};
    const bool gainsOk =
        cct == 0 || mirrowen::TemperatureToGains(mirrowen::CctToTemperature(cct), &gains) == 0;
    const bool refused =
        nullImage || nullFactors || badRecord || (nullPixels && hasPixels) || !gainsOk;

    const BmpBuffer* const record = nullImage ? nullptr : &image;
    RgbTriple* const triple = nullFactors ? nullptr : &factors;
    const char* const named = kernel == 0 ? nullptr : mirrowen::kPixelKernelNames[kernel - 1].name;
    const std::int32_t result =
        kernel == 0 ? BmpBufferConvert(record, triple, cct)
                    : mirrowen::ConvertBuffer(
                          mirrowen::ChoosePixelKernels(named, mirrowen::kLoadTime.processor),
                          record, triple, cct);
    Check(result == 0 || result == -1, "result is 0 or -1");
    Check((result == -1) == refused, "-1 exactly for refused records");
    if (result != 0) {
        Check(SameBits(factors, factorsBefore), "a refused call keeps the factors");
        Check(blockSize == 0 || std::memcmp(block.get(), before.get(), blockSize) == 0,
              "a refused call keeps the pixels");
        return 0;
    }

    RgbTriple expectedFactors = factorsBefore;
    if (factorsBefore.red == 0.0) {
        expectedFactors = RgbTriple{1.0, 1.0, 1.0};
    }
    Check(SameBits(factors, expectedFactors), "zero red means 1, 1, 1; other triples stay");
    if (blockSize == 0 || nullPixels) {
        return 0;
    }
    const mirrowen::ChannelFactors channel = {gains.blue * expectedFactors.blue,
                                              gains.green * expectedFactors.green,
                                              gains.red * expectedFactors.red};
    mirrowen::ConvertPixelsScalar(channel, image.width, image.height, stride, before.get(),
                                  before.get());
    // The reference leaves row padding alone, so this covers the padding too.
    Check(std::memcmp(block.get(), before.get(), blockSize) == 0,
          "every byte is the reference kernel's");
    return 0;
}
