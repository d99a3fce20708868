// SPDX-License-Identifier: MIT
// The number of file descriptors the test process holds open.
#ifndef MIRROWEN_TESTS_FAULTS_OPEN_DESCRIPTORS_H
#define MIRROWEN_TESTS_FAULTS_OPEN_DESCRIPTORS_H

#include <cstddef>
#include <filesystem>

namespace mirrowen_test {

// Counts the entries of /proc/self/fd (the directory's own descriptor,
// open while counting, is among them every time).
inline std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        static_cast<void>(entry);
        ++count;
    }
    return count;
}

}  // namespace mirrowen_test

#endif
