// SPDX-License-Identifier: MIT
// pi, the colour model's one load-time value.
#ifndef MIRROWEN_COLOR_PI_H
#define MIRROWEN_COLOR_PI_H

namespace mirrowen {

// pi as acos(-1), computed when the module that links the colour model is
// loaded, before any of its functions can run, and only read afterwards.
extern const double kPi;

}  // namespace mirrowen

#endif
