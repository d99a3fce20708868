// SPDX-License-Identifier: MIT
// How large an image's pixels are: per inch, centimetre or metre, or only
// their ratio, as the formats store it.
#ifndef MIRROWEN_CLI_FORMATS_CORE_RESOLUTION_H
#define MIRROWEN_CLI_FORMATS_CORE_RESOLUTION_H

#include <cstdint>

namespace mirrowen_cli {

// Pixels per unit of length, or only their ratio, or nothing.
struct Resolution {
    enum class Unit { kNone, kAspectOnly, kPerInch, kPerCentimetre, kPerMetre };
    Unit unit = Unit::kNone;
    double x = 0.0;
    double y = 0.0;
};

// The same resolution per inch, centimetre or metre; x and y are 0 for
// kNone and kAspectOnly.
Resolution ResolutionIn(const Resolution& resolution, Resolution::Unit unit);

// A resolution value rounded for a file field that holds whole numbers up
// to `largest`; 0 (unknown) for a value that does not fit.
std::uint32_t WholeResolution(double value, std::uint32_t largest);

}  // namespace mirrowen_cli

#endif
