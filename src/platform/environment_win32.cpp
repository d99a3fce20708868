// SPDX-License-Identifier: MIT
// The process's environment block, which both SetEnvironmentVariable and the
// runtime's _putenv change; getenv reads the runtime's copy, which only the
// latter does.
#include <windows.h>

#include "platform/environment.h"

namespace mirrowen {

bool ReadEnvironmentVariable(const char* name, char* value, std::size_t size) noexcept {
    const DWORD capacity = static_cast<DWORD>(size < MAXDWORD ? size : MAXDWORD);
    // The length without the zero when it fits, else the size it would
    // need; 0 when the variable is unset (or empty).
    const DWORD length = GetEnvironmentVariableA(name, value, capacity);
    return length > 0 && length < capacity;
}

}  // namespace mirrowen
