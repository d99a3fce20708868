// SPDX-License-Identifier: MIT
#include "color/pi.h"

#include <cmath>

namespace mirrowen {

// acos(-1) is the double nearest pi with every runtime library.
const double kPi = std::acos(-1.0);

}  // namespace mirrowen
