// Load-time initialisation: pi, computed before any exported function can run.
#include <cmath>

#include "library_constants.h"

namespace mirrowen {

const double kPi = std::acos(-1.0);

}  // namespace mirrowen
