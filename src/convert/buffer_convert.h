// SPDX-License-Identifier: MIT
// BmpBufferConvert with pixel kernels of the caller's choice.
#ifndef MIRROWEN_CONVERT_BUFFER_CONVERT_H
#define MIRROWEN_CONVERT_BUFFER_CONVERT_H

#include <cstdint>

#include "convert/kernels/kernel_choice.h"
#include "mirrowen.h"

namespace mirrowen {

// What BmpBufferConvert does, with `kernels` (kernels that run here, as
// ChoosePixelKernels gives them) instead of the ones chosen at load time, so
// that every kernel can be run behind the same checks.
std::int32_t ConvertBuffer(const PixelKernelChoice& kernels, const BmpBuffer* image,
                           RgbTriple* factors, std::int32_t cct) noexcept;

}  // namespace mirrowen

#endif
