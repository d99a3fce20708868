// SPDX-License-Identifier: MIT
// The pixel pass shared by the in-memory and the file converter.
#ifndef MIRROWEN_CONVERT_GAIN_PASS_H
#define MIRROWEN_CONVERT_GAIN_PASS_H

#include <cstdint>

#include "convert/kernels/kernel_choice.h"
#include "mirrowen.h"

namespace mirrowen {

// Computes the gains for `cct` (1, 1, 1 for 0), replaces a factor triple
// whose red element is 0 by 1, 1, 1, and writes every pixel of `src`
// multiplied by gain x factor per channel to `dst` (which may equal `src`),
// with the kernel of `kernels` for the image's size (kernels that run here,
// as ChoosePixelKernels gives them; see ConvertPixels). Returns MIRROWEN_OK,
// or MIRROWEN_FAILED with nothing written when the gains cannot be computed
// or `factors` is null.
std::int32_t ApplyGainPass(const PixelKernelChoice& kernels, std::int32_t width,
                           std::int32_t height, std::int32_t stride, const std::uint8_t* src,
                           std::uint8_t* dst, RgbTriple* factors, std::int32_t cct);

// The same with the kernels chosen when the library was loaded.
std::int32_t ApplyGainPass(std::int32_t width, std::int32_t height, std::int32_t stride,
                           const std::uint8_t* src, std::uint8_t* dst, RgbTriple* factors,
                           std::int32_t cct);

}  // namespace mirrowen

#endif
