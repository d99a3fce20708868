// SPDX-License-Identifier: MIT
#include "cli/convert/pixel_pass.h"

#include "mirrowen.h"

namespace mirrowen_cli {

bool LibraryPass::Convert(PixelBand* band, std::string* refusal) {
    if (!conversion_.converts || band->rows() == 0) {
        return true;
    }
    // The band's rows are a 24-bit bitmap's rows: the library's stride.
    const BmpBuffer rows = {band->width(), static_cast<std::int32_t>(band->rows()), 24,
                            band->bgr(0)};
    RgbTriple factors = conversion_.factors;
    if (BmpBufferConvert(&rows, &factors, conversion_.cct) != MIRROWEN_OK) {
        *refusal = "has " + std::to_string(band->width()) +
                   "-pixel rows that the library's converter refuses (result -1)";
        return false;
    }
    return true;
}

}  // namespace mirrowen_cli
