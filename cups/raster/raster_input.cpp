// SPDX-License-Identifier: MIT
#include "raster_input.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "rgb_swap.h"

namespace mirrowen_filter {

namespace {

// Bytes read from the source at a time.
constexpr std::size_t kInputBufferBytes = 128 << 10;

// The control byte that leaves the rest of a line blank.
constexpr std::uint8_t kBlankRest = 128;

// Runs up to this many bytes are put a byte at a time, longer ones by
// copying.
constexpr std::size_t kShortRunBytes = 64;

// Fewer pixel bytes than this are swapped a byte at a time: the shuffles
// take 16 pixels.
constexpr std::size_t kShortSwapBytes = 48;

}  // namespace

// Reads a raster stream page by page from a ByteSource and decodes its lines in pieces of the
// caller's size. Open has to succeed first; then NextPage gives a header and layout, NextLines
// says how many page lines the next coded line stands for, and ReadLine hands out that line's
// bytes. Each step starts where the last one left the stream, so a line is read to its end before
// the next NextLines, and a page before the next NextPage. Once ended_ or failed_ is set, Take
// asks the source for nothing more.
RasterInput::RasterInput(ByteSource& source) : source_(source), buffer_(kInputBufferBytes) {}

// Overwrites the buffer from its start, so it may be called only when position_ has reached end_.
// At the end or on failure both stay as they were and the buffer still counts as empty.
bool RasterInput::Fill() {
    const long got = source_.Read(buffer_.data(), buffer_.size());
    if (got <= 0) {
        (got < 0 ? failed_ : ended_) = true;
        return false;
    }
    position_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

// Returns less than `size` only when the stream ended or failed; failed_ tells the two apart.
std::size_t RasterInput::Take(std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (position_ == end_) {
            if (ended_ || failed_) {
                break;
            }
            // Long reads go straight into the caller's bytes.
            if (size - done >= buffer_.size()) {
                const long got = source_.Read(bytes + done, size - done);
                if (got <= 0) {
                    (got < 0 ? failed_ : ended_) = true;
                    break;
                }
                done += static_cast<std::size_t>(got);
                continue;
            }
            if (!Fill()) {
                break;
            }
        }
        const std::size_t count = std::min(end_ - position_, size - done);
        std::memcpy(bytes + done, buffer_.data() + position_, count);
        position_ += count;
        done += count;
    }
    return done;
}

bool RasterInput::Open() {
    std::uint8_t sync[kSyncBytes];
    if (Take(sync, kSyncBytes) != kSyncBytes || !RecogniseSync(sync, &start_)) {
        return false;
    }
    if (start_.form == RasterForm::kApple) {
        const std::size_t rest = kAppleStartBytes - kSyncBytes;
        if (Take(start_.bytes + kSyncBytes, rest) != rest) {
            return false;
        }
        start_.size = kAppleStartBytes;
        // The page count in the last four bytes is kept in start_ but not checked.
        return AppleStartIsWhole(start_);
    }
    return true;
}

HeaderResult RasterInput::NextPage(cups_page_header2_t* header, PageLayout* layout) {
    unusedHeaderBytes_ = 0;
    header_.resize(HeaderBytes(start_.form));
    const std::size_t got = Take(header_.data(), header_.size());
    // No byte at all is the regular end of the stream, a part of a header a cut one. The bytes
    // taken are remembered so that Drain still counts them.
    if (got < header_.size()) {
        unusedHeaderBytes_ = got;
        if (failed_) {
            return HeaderResult::kFailed;
        }
        return got == 0 ? HeaderResult::kEnd : HeaderResult::kCutShort;
    }
    if (firstHeader_) {
        firstHeader_ = false;
        // Only the first header is asked, and the answer holds for the whole stream.
        if (NamesPwgRaster(start_, header_.data(), header_.size())) {
            start_.form = RasterForm::kPwg;
        }
    }
    if (!ParseHeader(start_, header_.data(), header_.size(), header) ||
        !LayoutOf(*header, &layout_)) {
        unusedHeaderBytes_ = header_.size();
        return HeaderResult::kMalformed;
    }
    compressed_ = Compressed(start_.form);
    swapSamples_ = layout_.sixteenBit && start_.bigEndian != kMachineIsBigEndian;
    // Each page starts with red and blue in stream order, so a caller that wants them swapped has
    // to ask again after every NextPage.
    reverse_ = false;
    linesLeft_ = layout_.lines;
    lineLeft_ = 0;
    repeatLeft_ = 0;
    literalLeft_ = 0;
    *layout = layout_;
    return HeaderResult::kPage;
}

bool RasterInput::NextLines(std::uint32_t* count) {
    if (linesLeft_ == 0) {
        return false;
    }
    std::uint64_t lines = 1;
    if (compressed_) {
        std::uint8_t repeat = 0;
        if (Take(&repeat, 1) != 1) {
            return false;
        }
        // The byte holds the repeats beyond the first line: 0 means one line, 3 means four. A
        // count past the end of the page is cut, so 9 with four lines left gives 4.
        lines = std::min<std::uint64_t>(repeat + 1u, linesLeft_);
    }
    linesLeft_ -= lines;
    lineLeft_ = layout_.lineBytes;
    repeatLeft_ = 0;
    literalLeft_ = 0;
    *count = static_cast<std::uint32_t>(lines);
    return true;
}

// `size` has to be a whole number of units: the short loop writes whole units, and a run continued
// in the next piece starts again at the unit's first byte.
void RasterInput::PutUnits(std::uint8_t* bytes, std::size_t size) {
    const std::size_t unit = layout_.unit;
    if (unit == 1) {
        std::memset(bytes, unitBytes_[0], size);
        return;
    }
    if (size <= kShortRunBytes) {
        for (std::size_t at = 0; at < size; at += unit) {
            for (std::size_t b = 0; b < unit; ++b) {
                bytes[at + b] = unitBytes_[b];
            }
        }
        return;
    }
    // One unit, then the bytes so far copied after themselves.
    std::memcpy(bytes, unitBytes_, unit);
    std::size_t filled = unit;
    // The filled part doubles each round, so source and target never overlap: with a 4-byte unit
    // and 100 bytes it grows 4, 8, 16, 32, 64, 100.
    while (filled < size) {
        const std::size_t count = std::min(filled, size - filled);
        std::memcpy(bytes + filled, bytes, count);
        filled += count;
    }
}

bool RasterInput::ReadLine(std::uint8_t* bytes, std::size_t size) {
    // A request beyond the line is refused before a byte is taken, which keeps lineLeft_ from
    // wrapping below zero.
    if (size > lineLeft_ || !Decode(bytes, size)) {
        return false;
    }
    if (swapSamples_) {
        SwapSampleBytes(bytes, size);
    }
    return true;
}

bool RasterInput::TakeUnits(std::uint8_t* bytes, std::size_t size) {
    if (!reverse_) {
        return Take(bytes, size) == size;
    }
    for (std::size_t done = 0; done < size;) {
        // Whole pixels that the buffer holds: with 100 bytes there and 300 wanted this is 99, and
        // the odd byte is left for the one-pixel path below, where Take joins it to the next fill.
        const std::size_t whole = std::min(size - done, (end_ - position_) / 3 * 3);
        if (whole >= kShortSwapBytes) {
            CopySwappingRedAndBlue(bytes + done, buffer_.data() + position_, whole / 3);
            position_ += whole;
            done += whole;
            continue;
        }
        if (whole > 0) {
            const std::uint8_t* from = buffer_.data() + position_;
            for (std::size_t i = 0; i < whole; i += 3) {
                bytes[done + i] = from[i + 2];
                bytes[done + i + 1] = from[i + 1];
                bytes[done + i + 2] = from[i];
            }
            position_ += whole;
            done += whole;
            continue;
        }
        // Less than a unit in the buffer: one unit through Take.
        std::uint8_t unit[3];
        if (Take(unit, 3) != 3) {
            return false;
        }
        bytes[done] = unit[2];
        bytes[done + 1] = unit[1];
        bytes[done + 2] = unit[0];
        done += 3;
    }
    return true;
}

// Packets need not end where a piece ends: repeatLeft_, literalLeft_ and unitBytes_ carry the open
// one over to the next call. Both counts are cut to lineLeft_ when a packet opens and shrink along
// with it, so a packet never runs past its line.
bool RasterInput::Decode(std::uint8_t* bytes, std::size_t size) {
    if (!compressed_) {
        if (Take(bytes, size) != size) {
            return false;
        }
        if (reverse_) {
            SwapRedAndBlue(bytes, size / 3);
        }
        lineLeft_ -= size;
        return true;
    }
    const std::size_t unit = layout_.unit;
    while (size > 0) {
        std::size_t count = 0;
        if (repeatLeft_ > 0) {
            count = std::min(repeatLeft_, size);
            PutUnits(bytes, count);
            repeatLeft_ -= count;
        } else if (literalLeft_ > 0) {
            count = std::min(literalLeft_, size);
            if (!TakeUnits(bytes, count)) {
                return false;
            }
            literalLeft_ -= count;
        } else {
            // The next packet, cut at the end of the line; its first bytes
            // straight from the buffer where they are there.
            std::uint8_t control = 0;
            if (position_ < end_) {
                control = buffer_[position_++];
            } else if (Take(&control, 1) != 1) {
                return false;
            }
            if (control == kBlankRest) {
                std::memset(unitBytes_, layout_.white, unit);
                repeatLeft_ = lineLeft_;
            } else if (control > kBlankRest) {
                // 257 - control units follow as they are: 255 announces two, 129 the most, 128.
                literalLeft_ = std::min<std::size_t>((257u - control) * unit, lineLeft_);
            } else {
                if (end_ - position_ >= unit) {
                    std::memcpy(unitBytes_, buffer_.data() + position_, unit);
                    position_ += unit;
                } else if (Take(unitBytes_, unit) != unit) {
                    return false;
                }
                if (reverse_) {
                    std::swap(unitBytes_[0], unitBytes_[2]);
                }
                // control + 1 copies of one unit: 2 with 3-byte pixels gives 9 bytes, or 6 if only
                // 6 are left in the line.
                repeatLeft_ = std::min<std::size_t>((control + 1u) * unit, lineLeft_);
            }
            continue;
        }
        bytes += count;
        size -= count;
        lineLeft_ -= count;
    }
    return true;
}

// Reads the stream to its end and counts what no page used: a header refused or cut short, what is
// still in the buffer, and everything after it. A failed read ends the count early and shows only
// in failed_.
std::uint64_t RasterInput::Drain() {
    std::uint64_t count = unusedHeaderBytes_ + (end_ - position_);
    unusedHeaderBytes_ = 0;
    position_ = end_;
    while (!ended_ && !failed_ && Fill()) {
        count += end_;
        position_ = end_;
    }
    return count;
}

}  // namespace mirrowen_filter
