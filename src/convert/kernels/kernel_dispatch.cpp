// SPDX-License-Identifier: MIT
#include "convert/kernels/kernel_dispatch.h"

#include "convert/kernels/channel_multipliers.h"
#include "convert/kernels/channel_tables.h"
#include "convert/kernels/simd/simd_kernels.h"
#include "convert/kernels/table_kernel.h"

namespace mirrowen {

PixelKernel ConvertPixels(PixelKernel kernel, const ChannelFactors& factors,
                          std::int32_t width, std::int32_t height, std::int32_t stride,
                          const std::uint8_t* src, std::uint8_t* dst) {
    if (kernel == PixelKernel::kScalar) {
        ConvertPixelsScalar(factors, width, height, stride, src, dst);
        return kernel;
    }
    ChannelTables tables;
    BuildChannelTables(factors, &tables);
    ChannelMultipliers multipliers;
    if (kernel != PixelKernel::kTable && FitChannelMultipliers(tables, &multipliers)) {
        switch (kernel) {
#if MIRROWEN_X86_KERNELS
            case PixelKernel::kAvx512:
                ConvertPixelsAvx512(multipliers, tables, width, height, stride, src, dst);
                return kernel;
            case PixelKernel::kAvx2:
                ConvertPixelsAvx2(multipliers, tables, width, height, stride, src, dst);
                return kernel;
            case PixelKernel::kSse2:
                ConvertPixelsSse2(multipliers, tables, width, height, stride, src, dst);
                return kernel;
#endif
#if MIRROWEN_NEON_KERNEL
            case PixelKernel::kNeon:
                ConvertPixelsNeon(multipliers, tables, width, height, stride, src, dst);
                return kernel;
#endif
            default:
                break;
        }
    }
    ConvertPixelsTable(tables, width, height, stride, src, dst);
    return PixelKernel::kTable;
}

}  // namespace mirrowen
