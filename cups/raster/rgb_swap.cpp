// SPDX-License-Identifier: MIT
#include "rgb_swap.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MIRROWEN_SWAP_SSSE3 1
#endif

namespace mirrowen_filter {

namespace {

// `to` may be `from`.
void SwapBytewise(std::uint8_t* to, const std::uint8_t* from, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t red = from[3 * i];
        to[3 * i + 1] = from[3 * i + 1];
        to[3 * i] = from[3 * i + 2];
        to[3 * i + 2] = red;
    }
}

#if defined(MIRROWEN_SWAP_SSSE3)
// Sixteen pixels are three 16-byte vectors; output byte i comes from input
// byte Source(i). The shuffle that makes output vector `to` from input
// vector `from` takes the bytes that come from there and zeroes the rest.
constexpr int Source(int i) { return 3 * (i / 3) + 2 - i % 3; }

constexpr std::array<char, 16> ShuffleMask(int to, int from) {
    std::array<char, 16> mask{};
    for (int j = 0; j < 16; ++j) {
        const int source = Source(16 * to + j);
        mask[j] = source / 16 == from ? static_cast<char>(source % 16) : static_cast<char>(0x80);
    }
    return mask;
}

template <int To, int From>
__attribute__((target("ssse3"))) __m128i Take(__m128i from) {
    static constexpr std::array<char, 16> kMask = ShuffleMask(To, From);
    return _mm_shuffle_epi8(from, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMask.data())));
}

// Each 48 bytes are loaded whole before any is stored, so `to` may be `from`.
__attribute__((target("ssse3"))) void SwapSsse3(std::uint8_t* to, const std::uint8_t* from,
                                                std::size_t pixels) {
    std::size_t done = 0;
    for (; done + 16 <= pixels; done += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(from + 3 * done);
        auto* out = reinterpret_cast<__m128i*>(to + 3 * done);
        const __m128i a = _mm_loadu_si128(in);
        const __m128i b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2);
        _mm_storeu_si128(out, _mm_or_si128(Take<0, 0>(a), Take<0, 1>(b)));
        _mm_storeu_si128(out + 1,
                         _mm_or_si128(_mm_or_si128(Take<1, 0>(a), Take<1, 1>(b)), Take<1, 2>(c)));
        _mm_storeu_si128(out + 2, _mm_or_si128(Take<2, 1>(b), Take<2, 2>(c)));
    }
    SwapBytewise(to + 3 * done, from + 3 * done, pixels - done);
}
#endif

// Asked once, when the filter is loaded, and only read afterwards.
const SwapMethod kMethodInUse = SwapMethodFor(mirrowen::QueryProcessorFeatures());

}  // namespace

SwapMethod SwapMethodFor(const mirrowen::ProcessorFeatures& processor) {
#if defined(MIRROWEN_SWAP_SSSE3)
    if (processor.ssse3) {
        return SwapMethod::kSsse3;
    }
#else
    static_cast<void>(processor);
#endif
    return SwapMethod::kBytewise;
}

SwapMethod SwapMethodInUse() { return kMethodInUse; }

void CopySwappingWith(SwapMethod method, std::uint8_t* to, const std::uint8_t* from,
                      std::size_t pixels) {
#if defined(MIRROWEN_SWAP_SSSE3)
    if (method == SwapMethod::kSsse3) {
        SwapSsse3(to, from, pixels);
        return;
    }
#else
    static_cast<void>(method);
#endif
    SwapBytewise(to, from, pixels);
}

void SwapRedAndBlueWith(SwapMethod method, std::uint8_t* bytes, std::size_t pixels) {
    CopySwappingWith(method, bytes, bytes, pixels);
}

void SwapRedAndBlue(std::uint8_t* bytes, std::size_t pixels) {
    CopySwappingWith(kMethodInUse, bytes, bytes, pixels);
}

void CopySwappingRedAndBlue(std::uint8_t* to, const std::uint8_t* from, std::size_t pixels) {
    CopySwappingWith(kMethodInUse, to, from, pixels);
}

}  // namespace mirrowen_filter
