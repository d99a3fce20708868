// SPDX-License-Identifier: MIT
// SIMD kernels for x86 and ARM: the channel multipliers applied in 16-bit
// lanes. Each gives exactly the bytes of the tables it is handed, which the
// multipliers must have been proven to reproduce (FitChannelMultipliers).
// All are the one body in simd_kernel_body.h, compiled per instruction set.
#ifndef MIRROWEN_CONVERT_KERNELS_SIMD_SIMD_KERNELS_H
#define MIRROWEN_CONVERT_KERNELS_SIMD_SIMD_KERNELS_H

#include <cstdint>

#include "convert/kernels/channel_multipliers.h"
#include "convert/kernels/channel_tables.h"

namespace mirrowen {

// Convert like ConvertPixelsScalar. Whole vectors go through the
// multipliers; the bytes of a run before the first destination address on
// a vector boundary and the last ones that fill no vector are looked up in
// `tables`. No byte outside the pixel bytes of a row is read or written.
// `src` may equal `dst`; neither needs any alignment.
void ConvertPixelsSse2(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                       std::int32_t width, std::int32_t height, std::int32_t stride,
                       const std::uint8_t* src, std::uint8_t* dst);

// Needs a processor with AVX2. Its source file alone is compiled for AVX2,
// so no AVX2 instruction can reach a path that runs on other processors.
void ConvertPixelsAvx2(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                       std::int32_t width, std::int32_t height, std::int32_t stride,
                       const std::uint8_t* src, std::uint8_t* dst);

// Needs a processor with AVX-512 F and BW, compiled for them alone as the
// AVX2 kernel's file is for AVX2.
void ConvertPixelsAvx512(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                         std::int32_t width, std::int32_t height, std::int32_t stride,
                         const std::uint8_t* src, std::uint8_t* dst);

// Needs a processor with NEON. On 32-bit ARM its source file alone is
// compiled for NEON, as the AVX2 kernel's is for AVX2.
void ConvertPixelsNeon(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                       std::int32_t width, std::int32_t height, std::int32_t stride,
                       const std::uint8_t* src, std::uint8_t* dst);

}  // namespace mirrowen

#endif
