// SPDX-License-Identifier: MIT
// The file converter behind BmpPathConvert, with the size of the pieces in
// which it reads and writes as a parameter, so that tests can cover files
// of many pieces without writing gigabytes.
#ifndef MIRROWEN_CONVERT_PATH_CONVERT_H
#define MIRROWEN_CONVERT_PATH_CONVERT_H

#include <cstddef>
#include <cstdint>

#include "mirrowen.h"

namespace mirrowen {

// The largest piece BmpPathConvert reads or writes at once: one runtime
// call with a count of 4 GiB or more writes less, or the count modulo 2^32,
// in some C runtimes.
constexpr std::size_t kFilePieceBytes = std::size_t{256} << 20;

// BmpPathConvert, reading and writing in pieces of at most `pieceBytes`
// bytes (at least 1). The results are BmpPathConvert's whatever the piece
// size; a piece read or written short fails the call.
std::int32_t ConvertBitmapFile(const char* srcBmppath, const char* dstBmppath, RgbTriple* factors,
                               std::int32_t cct, std::size_t pieceBytes) noexcept;

}  // namespace mirrowen

#endif
