// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <cstring>

#include "platform/environment.h"

namespace mirrowen {

// Copies what getenv finds into the caller's buffer, whole or not at all.
bool ReadEnvironmentVariable(const char* name, char* value, std::size_t size) noexcept {
    const char* set = std::getenv(name);
    if (set == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(set);
    // An equal length fails too, since the zero needs a byte: size 16 holds 15 characters.
    if (length >= size) {
        return false;
    }
    std::memcpy(value, set, length + 1);
    return true;
}

}  // namespace mirrowen
