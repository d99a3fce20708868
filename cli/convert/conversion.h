// SPDX-License-Identifier: MIT
// What a run of mirrowen convert applies to every file.
#ifndef MIRROWEN_CLI_CONVERT_CONVERSION_H
#define MIRROWEN_CLI_CONVERT_CONVERSION_H

#include <cstdint>

#include "cli/formats/core/codec.h"
#include "mirrowen.h"

namespace mirrowen_cli {

struct Conversion {
    bool converts = true;  // false: colour follow is off, the colours stay
    std::int32_t cct = 0;
    RgbTriple factors = {1.0, 1.0, 1.0};
    // Larger images are refused before anything is allocated for them.
    std::uint64_t maxPixels = kDefaultMaxPixels;
};

}  // namespace mirrowen_cli

#endif
