// SPDX-License-Identifier: MIT
// The process environment, read the way each platform keeps it.
#ifndef MIRROWEN_PLATFORM_ENVIRONMENT_H
#define MIRROWEN_PLATFORM_ENVIRONMENT_H

#include <cstddef>

namespace mirrowen {

// Copies the value of the environment variable `name`, with a terminating
// zero, into `value` (`size` bytes). Returns false, leaving `value`
// unspecified, when the variable is unset (on Windows also when it is
// empty) or its value does not fit.
// Not safe while another thread changes the environment (POSIX promises
// nothing then), so the library reads only at load time through it.
bool ReadEnvironmentVariable(const char* name, char* value, std::size_t size) noexcept;

}  // namespace mirrowen

#endif
