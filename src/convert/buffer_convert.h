// SPDX-License-Identifier: MIT
// BmpBufferConvert with a pixel kernel of the caller's choice.
#ifndef MIRROWEN_CONVERT_BUFFER_CONVERT_H
#define MIRROWEN_CONVERT_BUFFER_CONVERT_H

#include <cstdint>

#include "convert/kernels/pixel_kernels.h"
#include "mirrowen.h"

namespace mirrowen {

// What BmpBufferConvert does, with `kernel` (as ConvertPixels gives way)
// instead of the kernel chosen at load time, so that every kernel can be
// run behind the same checks.
std::int32_t ConvertBuffer(PixelKernel kernel, const BmpBuffer* image, RgbTriple* factors,
                           std::int32_t cct) noexcept;

}  // namespace mirrowen

#endif
