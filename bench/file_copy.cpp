// SPDX-License-Identifier: MIT
#include "file_copy.h"

#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace mirrowen_bench {

// Sizes one buffer from stat, fills it with a single read and writes it out, giving up at the
// first failure.
bool CopyWholeFile(const char* source, const char* destination) {
    struct stat info;
    if (stat(source, &info) != 0) {
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // Not value-initialised: no pass over the buffer before the read.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    std::FILE* in = std::fopen(source, "rb");
    if (in == nullptr) {
        return false;
    }
    // Kept in a variable so that the file is closed after a short read too.
    const bool read = std::fread(buffer.get(), 1, size, in) == size;
    std::fclose(in);
    // Opening with "wb" truncates, so a failed read leaves the destination untouched.
    std::FILE* out = read ? std::fopen(destination, "wb") : nullptr;
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(buffer.get(), 1, size, out) == size;
    // fclose flushes buffered bytes and can fail; it stands first so that it runs even after a
    // failed write.
    return std::fclose(out) == 0 && written;
}

}  // namespace mirrowen_bench
