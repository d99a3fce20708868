// SPDX-License-Identifier: MIT
// Red-green-blue pixels to blue-green-red and back: the first and third
// byte of each three-byte pixel exchanged.
#ifndef MIRROWEN_CUPS_RGB_SWAP_H
#define MIRROWEN_CUPS_RGB_SWAP_H

#include <cstddef>
#include <cstdint>

namespace mirrowen_filter {

// Swaps bytes 0 and 2 of each of `pixels` three-byte pixels at `bytes`:
// with SSSE3 byte shuffles, 16 pixels at a time, where the processor has
// them (x86), and byte by byte otherwise.
void SwapRedAndBlue(std::uint8_t* bytes, std::size_t pixels);

}  // namespace mirrowen_filter

#endif
