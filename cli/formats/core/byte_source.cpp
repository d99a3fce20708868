// SPDX-License-Identifier: MIT
#include "cli/formats/core/byte_source.h"

#include <algorithm>

namespace mirrowen_cli {

// Serves reads from a replayed prefix or from memory. A ReplaySource call that reaches the end of
// its prefix returns short instead of reading on. ReadUpTo makes up for short reads by looping, so
// its callers can take a smaller count to mean the end.
std::int64_t ReplaySource::Read(std::uint8_t* data, std::size_t size) {
    if (at_ < size_) {
        const std::size_t count = std::min(size, size_ - at_);
        std::copy(first_ + at_, first_ + at_ + count, data);
        at_ += count;
        return static_cast<std::int64_t>(count);
    }
    return source_.Read(data, size);
}

std::int64_t MemorySource::Read(std::uint8_t* data, std::size_t size) {
    if (at_ >= size_) {
        return 0;
    }
    // The check above keeps this subtraction from wrapping after a Seek beyond the end.
    const std::size_t count = std::min<std::size_t>(size, size_ - static_cast<std::size_t>(at_));
    std::copy(data_ + at_, data_ + at_ + count, data);
    at_ += count;
    return static_cast<std::int64_t>(count);
}

std::int64_t ReadUpTo(ByteSource& source, std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t got = source.Read(data + done, size - done);
        // Bytes read before the failure are in data, but their count is lost.
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace mirrowen_cli
