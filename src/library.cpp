// SPDX-License-Identifier: MIT
// Load-time initialisation: pi, computed before any exported function can run,
// and the entry routine of the Windows DLL.
#include <cmath>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "library_constants.h"

namespace mirrowen {

const double kPi = std::acos(-1.0);

}  // namespace mirrowen

#if defined(_WIN32)
// The runtime's start-up code has computed kPi by the time it calls this.
// Nothing is set up here and nothing is released on unloading, so every
// reason (process or thread, attach or detach) reports success.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
