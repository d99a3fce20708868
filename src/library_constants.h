// SPDX-License-Identifier: MIT
// The library's one load-time value.
#ifndef MIRROWEN_LIBRARY_CONSTANTS_H
#define MIRROWEN_LIBRARY_CONSTANTS_H

namespace mirrowen {

// pi as acos(-1), computed when the library is loaded and only read afterwards.
extern const double kPi;

}  // namespace mirrowen

#endif
