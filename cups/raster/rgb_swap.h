// SPDX-License-Identifier: MIT
// Red-green-blue pixels to blue-green-red and back: the first and third
// byte of each three-byte pixel exchanged, in place or while the pixels are
// copied (as the raster streams do where the library wants blue, green,
// red: raster_input.h, raster_output.h).
#ifndef MIRROWEN_CUPS_RASTER_RGB_SWAP_H
#define MIRROWEN_CUPS_RASTER_RGB_SWAP_H

#include <cstddef>
#include <cstdint>

#include "platform/processor.h"

namespace mirrowen_filter {

// How the bytes are swapped; both give the same bytes.
enum class SwapMethod {
    kBytewise,  // one pixel at a time, everywhere
    kSsse3,     // SSSE3 byte shuffles, 16 pixels at a time (x86 builds)
};

// The method for a processor with `processor`: SSSE3 in x86 builds on
// processors that have it, otherwise byte by byte.
SwapMethod SwapMethodFor(const mirrowen::ProcessorFeatures& processor);

// The method SwapRedAndBlue uses: SwapMethodFor the features that
// mirrowen::QueryProcessorFeatures found when the filter was loaded.
SwapMethod SwapMethodInUse();

// Swaps bytes 0 and 2 of each of `pixels` three-byte pixels at `bytes` with
// `method`, which must be one that SwapMethodFor gives on this processor.
void SwapRedAndBlueWith(SwapMethod method, std::uint8_t* bytes, std::size_t pixels);

// Copies `pixels` three-byte pixels from `from` to `to` (the same place,
// or places that do not overlap) with bytes 0 and 2 of each swapped.
void CopySwappingWith(SwapMethod method, std::uint8_t* to, const std::uint8_t* from,
                      std::size_t pixels);

// The same as the two above, with SwapMethodInUse().
void SwapRedAndBlue(std::uint8_t* bytes, std::size_t pixels);
void CopySwappingRedAndBlue(std::uint8_t* to, const std::uint8_t* from, std::size_t pixels);

}  // namespace mirrowen_filter

#endif
