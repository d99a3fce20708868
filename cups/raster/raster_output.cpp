// SPDX-License-Identifier: MIT
#include "raster_output.h"

#include <algorithm>
#include <cstring>

#include "rgb_swap.h"

namespace mirrowen_filter {

namespace {

// Bytes gathered before they go to the sink.
constexpr std::size_t kOutputBufferBytes = 256 << 10;

// Units encoded at a time, at least, unless the line has fewer left: a
// smaller piece would cut runs for the buffer's sake.
constexpr std::size_t kMinPieceUnits = 1024;

// Bytes of 16-bit samples put into the stream's order at a time.
constexpr std::size_t kSwapBytes = 64 << 10;

// Fewer units than this are copied (and swapped) a byte at a time, which is
// faster than a call for so few; the shuffles take 16.
constexpr std::size_t kShortSwapUnits = 16;

// The longest packet: 128 units.
constexpr std::size_t kMaxPacketUnits = 128;

// Puts `count` units at `out`, swapped with `Reverse`.
template <bool Reverse>
void PutUnits(std::uint8_t* out, const std::uint8_t* units, std::size_t count, std::size_t unit) {
    if (!Reverse && count < kShortSwapUnits) {
        for (std::size_t i = 0; i < count * unit; ++i) {
            out[i] = units[i];
        }
    } else if (!Reverse) {
        std::memcpy(out, units, count * unit);
    } else if (count < kShortSwapUnits) {
        for (std::size_t i = 0; i < 3 * count; i += 3) {
            out[i] = units[i + 2];
            out[i + 1] = units[i + 1];
            out[i + 2] = units[i];
        }
    } else {
        CopySwappingRedAndBlue(out, units, count);
    }
}

// Encodes with `same` telling whether two units are equal; units of a size
// known when compiled compare fastest. Equality does not care for the order
// of a unit's bytes, so reversed units are swapped only where they are put.
template <bool Reverse, typename Same>
std::size_t Encode(const std::uint8_t* units, std::size_t count, std::size_t unit,
                   std::uint8_t* out, Same same) {
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < count) {
        const std::uint8_t* at = units + i * unit;
        std::size_t run = 1;
        while (i + run < count && run < kMaxPacketUnits && same(at, at + run * unit)) {
            ++run;
        }
        std::size_t literal = 0;
        if (run == 1 && i + 1 < count) {
            // Units as they are, up to where a run of two begins.
            literal = 1;
            while (i + literal < count && literal < kMaxPacketUnits &&
                   !(i + literal + 1 < count &&
                     same(at + literal * unit, at + (literal + 1) * unit))) {
                ++literal;
            }
        }
        if (literal >= 2) {
            out[written++] = static_cast<std::uint8_t>(257 - literal);
            PutUnits<Reverse>(out + written, at, literal, unit);
            written += literal * unit;
            i += literal;
        } else {
            // A run, or one unit alone (which a literal packet cannot hold).
            out[written++] = static_cast<std::uint8_t>(run - 1);
            PutUnits<Reverse>(out + written, at, 1, unit);
            written += unit;
            i += run;
        }
    }
    return written;
}

template <std::size_t Unit>
bool SameUnit(const std::uint8_t* a, const std::uint8_t* b) {
    for (std::size_t i = 0; i < Unit; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::size_t EncodePackets(const std::uint8_t* units, std::size_t count, std::size_t unit,
                          std::uint8_t* out, bool reverse) {
    switch (unit) {
        case 1: return Encode<false>(units, count, 1, out, SameUnit<1>);
        case 2: return Encode<false>(units, count, 2, out, SameUnit<2>);
        case 3:
            return reverse ? Encode<true>(units, count, 3, out, SameUnit<3>)
                           : Encode<false>(units, count, 3, out, SameUnit<3>);
        case 4: return Encode<false>(units, count, 4, out, SameUnit<4>);
        case 6: return Encode<false>(units, count, 6, out, SameUnit<6>);
        case 8: return Encode<false>(units, count, 8, out, SameUnit<8>);
        default: break;
    }
    return Encode<false>(units, count, unit, out,
                         [unit](const std::uint8_t* a, const std::uint8_t* b) {
                             return std::memcmp(a, b, unit) == 0;
                         });
}

RasterOutput::RasterOutput(ByteSink& sink, RasterForm form)
    : sink_(sink), form_(form), compressed_(Compressed(form)), buffer_(kOutputBufferBytes) {}

bool RasterOutput::Flush() {
    if (used_ > 0 && !failed_) {
        failed_ = !sink_.Write(buffer_.data(), used_);
    }
    used_ = 0;
    return !failed_;
}

bool RasterOutput::Put(const std::uint8_t* bytes, std::size_t size) {
    if (used_ + size > buffer_.size() && !Flush()) {
        return false;
    }
    if (size >= buffer_.size()) {
        failed_ = !sink_.Write(bytes, size);
        return !failed_;
    }
    std::memcpy(buffer_.data() + used_, bytes, size);
    used_ += size;
    return !failed_;
}

bool RasterOutput::WriteHeader(const cups_page_header2_t& header, const PageLayout& layout,
                               std::string* problem) {
    problem->clear();
    if (!SerializeHeader(form_, header, first_, &header_, problem)) {
        return false;
    }
    first_ = false;
    unit_ = layout.unit;
    reverse_ = false;
    swapSamples_ = layout.sixteenBit && WritesBigEndian(form_) != kMachineIsBigEndian;
    return Put(header_.data(), header_.size());
}

bool RasterOutput::BeginLines(std::uint32_t count) {
    if (count == 0 || count > kMaxGroupLines || (!compressed_ && count != 1)) {
        return false;
    }
    if (!compressed_) {
        return !failed_;
    }
    const auto repeat = static_cast<std::uint8_t>(count - 1);
    return Put(&repeat, 1);
}

bool RasterOutput::WriteLine(const std::uint8_t* bytes, std::size_t size) {
    if (!swapSamples_) {
        return Encode(bytes, size);
    }
    // Whole units (of an even number of bytes) at a time.
    const std::size_t part = kSwapBytes / unit_ * unit_;
    swapped_.resize(part);
    for (std::size_t done = 0; done < size;) {
        const std::size_t count = std::min(part, size - done);
        std::memcpy(swapped_.data(), bytes + done, count);
        SwapSampleBytes(swapped_.data(), count);
        if (!Encode(swapped_.data(), count)) {
            return false;
        }
        done += count;
    }
    return true;
}

bool RasterOutput::Encode(const std::uint8_t* bytes, std::size_t size) {
    if (!compressed_ && reverse_) {
        // Swapped into the buffer, a part at a time.
        for (std::size_t done = 0; done < size;) {
            const std::size_t room = (buffer_.size() - used_) / 3 * 3;
            if (room == 0) {
                if (!Flush()) {
                    return false;
                }
                continue;
            }
            const std::size_t count = std::min(room, size - done);
            CopySwappingRedAndBlue(buffer_.data() + used_, bytes + done, count / 3);
            used_ += count;
            done += count;
        }
        return !failed_;
    }
    if (!compressed_) {
        return Put(bytes, size);
    }
    std::size_t units = size / unit_;
    while (units > 0) {
        const std::size_t room = (buffer_.size() - used_) / (unit_ + 1);
        if (room < units && room < kMinPieceUnits) {
            if (!Flush()) {
                return false;
            }
            continue;
        }
        const std::size_t count = std::min(units, room);
        used_ += EncodePackets(bytes, count, unit_, buffer_.data() + used_, reverse_);
        bytes += count * unit_;
        units -= count;
    }
    return !failed_;
}

}  // namespace mirrowen_filter
