// SPDX-License-Identifier: MIT
// The entry routine of the Windows DLL. The library's load-time values (pi,
// in the colour model) are set by the runtime's start-up code before it
// calls this.
#if defined(_WIN32)
#include <windows.h>

// Nothing is set up here and nothing is released on unloading, so every
// reason (process or thread, attach or detach) reports success.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
