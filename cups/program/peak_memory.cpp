// SPDX-License-Identifier: MIT
#include "peak_memory.h"

#include <cstdio>
#include <cstring>

namespace mirrowen_filter {

// Scans the process's status file for its VmHWM line and parses the number after the label; a
// missing file or line gives -1.
long PeakKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) {
        return -1;
    }
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0 && std::sscanf(line + 6, "%ld", &peak) == 1) {
            break;
        }
    }
    std::fclose(status);
    return peak;
}

}  // namespace mirrowen_filter
