// SPDX-License-Identifier: MIT
// The library's load-time values (pi, in the colour model, is the other)
// and the entry routine of the Windows DLL.
#include "load_time.h"

#include "convert/kernels/kernel_choice.h"
#include "platform/environment.h"

namespace mirrowen {
namespace {

LoadTimeValues ReadLoadTimeValues() noexcept {
    const ProcessorFeatures processor = QueryProcessorFeatures();
    char name[16];  // longer values name no kernel
    const bool set = ReadEnvironmentVariable("MIRROWEN_KERNEL", name, sizeof name);
    return LoadTimeValues{processor, ChoosePixelKernels(set ? name : nullptr, processor)};
}

}  // namespace

const LoadTimeValues kLoadTime = ReadLoadTimeValues();

}  // namespace mirrowen

#if defined(_WIN32)
#include <windows.h>

// The runtime's start-up code has set the load-time values before it calls
// this. Nothing is set up here and nothing is released on unloading, so
// every reason (process or thread, attach or detach) reports success.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
