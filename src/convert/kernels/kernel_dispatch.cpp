// SPDX-License-Identifier: MIT
#include "convert/kernels/kernel_dispatch.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

#include "convert/kernels/channel_multipliers.h"
#include "convert/kernels/channel_tables.h"
#include "convert/kernels/cpu_features.h"
#include "convert/kernels/simd_kernels.h"
#include "convert/kernels/table_kernel.h"

namespace mirrowen {
namespace {

constexpr const char* kKernelVariable = "MIRROWEN_KERNEL";

// Copies the variable's value into `value`; false when it is unset or does
// not fit (no kernel has so long a name).
bool ReadKernelVariable(char (&value)[8]) {
#if defined(_WIN32)
    const DWORD length = GetEnvironmentVariableA(kKernelVariable, value, sizeof value);
    return length > 0 && length < sizeof value;
#else
    const char* set = std::getenv(kKernelVariable);
    if (set == nullptr || std::strlen(set) >= sizeof value) {
        return false;
    }
    std::strcpy(value, set);
    return true;
#endif
}

// From this size on, AVX2 saves more than the processor query costs.
constexpr std::int64_t kAvx2MinBytes = 256 * 1024;

PixelKernel FastestPixelKernel(std::int64_t pixelBytes) {
#if MIRROWEN_X86_KERNELS
    return pixelBytes >= kAvx2MinBytes ? PixelKernel::kAvx2 : PixelKernel::kSse2;
#else
    static_cast<void>(pixelBytes);
    return PixelKernel::kTable;
#endif
}

// `requested`, or the next kernel down that this processor runs.
PixelKernel AvailableKernel(PixelKernel requested) {
    PixelKernel kernel = requested;
    if (kernel == PixelKernel::kAvx2 && !PixelKernelAvailable(kernel)) {
        kernel = PixelKernel::kSse2;
    }
    if (kernel == PixelKernel::kSse2 && !PixelKernelAvailable(kernel)) {
        kernel = PixelKernel::kTable;
    }
    return kernel;
}

}  // namespace

bool PixelKernelAvailable(PixelKernel kernel) {
    switch (kernel) {
        case PixelKernel::kScalar:
        case PixelKernel::kTable:
            return true;
        case PixelKernel::kSse2:
            return MIRROWEN_X86_KERNELS != 0;
        case PixelKernel::kAvx2:
            return MIRROWEN_X86_KERNELS != 0 && HasAvx2();
    }
    return false;
}

PixelKernel PreferredPixelKernel(std::int64_t pixelBytes) {
    struct Named {
        const char* name;
        PixelKernel kernel;
    };
    static constexpr Named kNames[] = {{"scalar", PixelKernel::kScalar},
                                       {"table", PixelKernel::kTable},
                                       {"sse2", PixelKernel::kSse2},
                                       {"avx2", PixelKernel::kAvx2}};
    char value[8];
    if (ReadKernelVariable(value)) {
        for (const Named& n : kNames) {
            if (std::strcmp(value, n.name) == 0) {
                return n.kernel;
            }
        }
    }
    return FastestPixelKernel(pixelBytes);
}

PixelKernel ConvertPixels(PixelKernel requested, const ChannelFactors& factors,
                          std::int32_t width, std::int32_t height, std::int32_t stride,
                          const std::uint8_t* src, std::uint8_t* dst) {
    const PixelKernel kernel = AvailableKernel(requested);
    if (kernel == PixelKernel::kScalar) {
        ConvertPixelsScalar(factors, width, height, stride, src, dst);
        return kernel;
    }
    ChannelTables tables;
    BuildChannelTables(factors, &tables);
#if MIRROWEN_X86_KERNELS
    ChannelMultipliers multipliers;
    if (kernel != PixelKernel::kTable && FitChannelMultipliers(factors, tables, &multipliers)) {
        if (kernel == PixelKernel::kAvx2) {
            ConvertPixelsAvx2(multipliers, tables, width, height, stride, src, dst);
        } else {
            ConvertPixelsSse2(multipliers, tables, width, height, stride, src, dst);
        }
        return kernel;
    }
#endif
    ConvertPixelsTable(tables, width, height, stride, src, dst);
    return PixelKernel::kTable;
}

}  // namespace mirrowen
