// SPDX-License-Identifier: MIT
// One file for every operating system: the compilers' cpuid support (GCC and
// Clang's <cpuid.h>, MSVC's intrinsics) is the same on Windows and elsewhere;
// 32-bit ARM asks the Linux kernel.
#include "platform/processor.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define MIRROWEN_PROCESSOR_X86 1
#if defined(_MSC_VER)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#else
#define MIRROWEN_PROCESSOR_X86 0
#endif

#if defined(__arm__) && defined(__linux__)
#include <sys/auxv.h>  // getauxval, HWCAP_ARM_NEON
#endif

namespace mirrowen {

#if MIRROWEN_PROCESSOR_X86
namespace {

struct CpuidRegisters {
    unsigned eax, ebx, ecx, edx;
};

CpuidRegisters Cpuid(unsigned leaf, unsigned subleaf) {
    CpuidRegisters r = {0, 0, 0, 0};
#if defined(_MSC_VER)
    int out[4];
    __cpuidex(out, static_cast<int>(leaf), static_cast<int>(subleaf));
    r = {static_cast<unsigned>(out[0]), static_cast<unsigned>(out[1]),
         static_cast<unsigned>(out[2]), static_cast<unsigned>(out[3])};
#else
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#endif
    return r;
}

// The register state the operating system saves on a context switch (XCR0).
unsigned long long SavedRegisterState() {
#if defined(_MSC_VER)
    return _xgetbv(0);
#else
    unsigned eax = 0;
    unsigned edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
#endif
}

constexpr unsigned kSsse3 = 1u << 9;                 // leaf 1, ecx
constexpr unsigned kOsxsave = 1u << 27;              // leaf 1, ecx
constexpr unsigned kAvx = 1u << 28;                  // leaf 1, ecx
constexpr unsigned kAvx2 = 1u << 5;                  // leaf 7, ebx
constexpr unsigned kAvx512f = 1u << 16;              // leaf 7, ebx
constexpr unsigned kAvx512bw = 1u << 30;             // leaf 7, ebx
constexpr unsigned long long kSseAndAvxState = 0x6;  // XCR0: XMM and YMM halves
// XCR0: opmask registers, upper halves of ZMM0-15, ZMM16-31, besides the above.
constexpr unsigned long long kAvx512State = 0xE6;

// `features`: leaf 1; `maxLeaf`: the highest leaf the processor answers.
bool HasAvx2(const CpuidRegisters& features, unsigned maxLeaf) {
    if (maxLeaf < 7) {
        return false;
    }
    if ((features.ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) {
        return false;
    }
    if ((SavedRegisterState() & kSseAndAvxState) != kSseAndAvxState) {
        return false;
    }
    return (Cpuid(7, 0).ebx & kAvx2) != 0;
}

// Only asked where HasAvx2 holds (leaf 7 answers, OSXSAVE is set).
bool HasAvx512(bool avx2) {
    if (!avx2 || (SavedRegisterState() & kAvx512State) != kAvx512State) {
        return false;
    }
    const unsigned ebx = Cpuid(7, 0).ebx;
    return (ebx & (kAvx512f | kAvx512bw)) == (kAvx512f | kAvx512bw);
}

}  // namespace

ProcessorFeatures QueryProcessorFeatures() noexcept {
    const unsigned maxLeaf = Cpuid(0, 0).eax;
    if (maxLeaf < 1) {
        return ProcessorFeatures{false, false, false};
    }
    const CpuidRegisters features = Cpuid(1, 0);
    const bool avx2 = HasAvx2(features, maxLeaf);
    return ProcessorFeatures{avx2, (features.ecx & kSsse3) != 0, false, HasAvx512(avx2)};
}
#elif defined(__aarch64__) || defined(_M_ARM64)
ProcessorFeatures QueryProcessorFeatures() noexcept {
    return ProcessorFeatures{false, false, true};
}
#elif defined(__arm__) && defined(__linux__)
ProcessorFeatures QueryProcessorFeatures() noexcept {
    const bool neon = (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
    return ProcessorFeatures{false, false, neon};
}
#else
ProcessorFeatures QueryProcessorFeatures() noexcept {
    return ProcessorFeatures{false, false, false};
}
#endif

}  // namespace mirrowen
