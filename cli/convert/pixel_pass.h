// SPDX-License-Identifier: MIT
// The library's in-memory converter, BmpBufferConvert, as the pass that the
// codecs run over each band of rows.
#ifndef MIRROWEN_CLI_CONVERT_PIXEL_PASS_H
#define MIRROWEN_CLI_CONVERT_PIXEL_PASS_H

#include <string>

#include "cli/convert/conversion.h"
#include "cli/formats/core/pixel_band.h"

namespace mirrowen_cli {

// Converts a band's blue, green and red with BmpBufferConvert at the
// conversion's setting and factors (a red factor of 0 becoming 1, 1, 1 as
// it does), so that each pixel gets exactly the bytes a 24-bit bitmap's
// pixel of the same colour gets. With colour follow off it leaves the band
// as it is. Its refusal follows the input's name.
class LibraryPass : public PixelPass {
public:
    explicit LibraryPass(const Conversion& conversion) : conversion_(conversion) {}
    bool Convert(PixelBand* band, std::string* refusal) override;

private:
    const Conversion& conversion_;
};

}  // namespace mirrowen_cli

#endif
