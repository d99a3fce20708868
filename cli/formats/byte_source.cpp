// SPDX-License-Identifier: MIT
#include "cli/formats/byte_source.h"

#include <algorithm>

namespace mirrowen_cli {

// Supplies bytes in order from a put-back prefix or from memory, and adds helpers that read or
// skip a given count. A ReplaySource call takes from the prefix or from the source behind it, not
// both, so a read that meets the boundary comes back short. ReadUpTo hides this by asking again
// until it has the count, the source ends or a read fails. SkipBytes seeks where it can and
// otherwise reads and discards.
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
    const std::size_t count = std::min<std::size_t>(size, size_ - static_cast<std::size_t>(at_));
    std::copy(data_ + at_, data_ + at_ + count, data);
    at_ += count;
    return static_cast<std::int64_t>(count);
}

std::int64_t ReadUpTo(ByteSource& source, std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t got = source.Read(data + done, size - done);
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

std::int64_t SkipBytes(ByteSource& source, std::uint64_t count) {
    if (source.seekable() && source.size() >= 0) {
        const std::uint64_t size = static_cast<std::uint64_t>(source.size());
        const std::uint64_t at = source.position();
        // At 90 of 100 bytes, a skip of 50 ends at 100 and returns 10; at the end or beyond, the
        // position stays. Taking the minimum first keeps at + count from wrapping.
        const std::uint64_t end = at < size ? at + std::min(count, size - at) : at;
        return source.Seek(end) ? static_cast<std::int64_t>(end - at) : -1;
    }
    std::uint8_t chunk[65536];
    std::uint64_t done = 0;
    while (done < count) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, count - done));
        const std::int64_t got = source.Read(chunk, want);
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace mirrowen_cli
