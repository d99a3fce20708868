// SPDX-License-Identifier: MIT
// The colour test chart that the command generates.
#ifndef MIRROWEN_CLI_MODEL_CHART_H
#define MIRROWEN_CLI_MODEL_CHART_H

#include "cli/formats/bitmap/bitmap_file.h"

namespace mirrowen_cli {

// A 384 x 256 chart: four rows of eight 48-pixel patches (a grey scale;
// primaries, secondaries, white and black; light and dark hues) over a hue
// ramp and a grey ramp. The width is a multiple of 4, so rows carry no
// padding.
Bitmap MakeTestChart();

}  // namespace mirrowen_cli

#endif
