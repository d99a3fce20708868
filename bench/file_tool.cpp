// SPDX-License-Identifier: MIT
// One conversion or one copy of a file in a process of its own, which then
// prints its peak resident size in bytes, so that the file benchmark can
// compare the two. (The rusage that a parent gets for a child it spawned
// starts from the parent's own peak, so the child measures itself.)
// Usage: mirrowen_file_tool convert|copy SOURCE DESTINATION
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

#include "file_copy.h"
#include "mirrowen.h"
#include "page_image.h"

namespace {

// The high-water mark of this process's resident memory, in bytes.
long long PeakResidentBytes() {
    // Linux: the peak of this program's own address space since exec.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long long kilobytes = -1;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "VmHWM: %lld kB", &kilobytes) == 1) {
                break;
            }
        }
        std::fclose(status);
        if (kilobytes >= 0) {
            return kilobytes * 1024;
        }
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    bool done = false;
    if (std::strcmp(argv[1], "convert") == 0) {
        RgbTriple factors = mirrowen_bench::kPrintFactors;
        done = BmpPathConvert(argv[2], argv[3], &factors, mirrowen_bench::kPrintCct) == 0;
    } else if (std::strcmp(argv[1], "copy") == 0) {
        done = mirrowen_bench::CopyWholeFile(argv[2], argv[3]);
    } else {
        return 2;
    }
    if (!done) {
        return 1;
    }
    std::printf("%lld\n", PeakResidentBytes());
    return 0;
}
