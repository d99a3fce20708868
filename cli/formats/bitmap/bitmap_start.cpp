// SPDX-License-Identifier: MIT
#include "cli/formats/bitmap/bitmap_start.h"

#include <algorithm>
#include <vector>

#include "cli/formats/core/reader_checks.h"

namespace mirrowen_cli {

namespace {

// Brings a bitmap from its first byte to its pixel data in two stages, judging the head before
// reading any further. ReadBitmapStart expects the source at offset 0, has the head examined, and
// on success leaves it trimmed or extended so that it does not pass the pixel data offset.
// ReadToPixels then goes on from head.size() and hands over the bytes in between, so it must run
// second, on the same source. KeepRange cuts the wanted part out of a piece, and ShortReadRefusal
// words both kinds of failed read.
constexpr std::size_t kPieceBytes = 65536;

}  // namespace

std::string ShortReadRefusal(const ByteSource& source, std::int64_t got, std::uint64_t at,
                             std::uint64_t keptBytes) {
    if (got < 0) {
        return "cannot be read: " + source.error();
    }
    return "is cut short: its header asks for " + std::to_string(keptBytes) +
           " bytes, the file has " + std::to_string(at + static_cast<std::uint64_t>(got));
}

// Both ranges are half-open. With 100 bytes at offset 54 and a wanted range of 100 to 200, bytes
// 100 to 153 are kept, from data + 46. Pieces must come in file order, since each part goes at the
// end of what is kept.
void KeepRange(std::uint64_t offset, const std::uint8_t* data, std::size_t size,
               std::uint64_t from, std::uint64_t to, Bytes* kept) {
    const std::uint64_t begin = std::max(offset, from);
    const std::uint64_t end = std::min(offset + size, to);
    if (begin < end) {
        kept->insert(kept->end(), data + (begin - offset), data + (end - offset));
    }
}

bool ReadBitmapStart(ByteSource& source, const DecodeOptions& options, BitmapStart* start,
                     std::string* refusal) {
    start->head.resize(mirrowen::kBitmapHeadBytes);
    const std::int64_t got = ReadUpTo(source, start->head.data(), start->head.size());
    if (got < 0) {
        *refusal = "cannot be read: " + source.error();
        return false;
    }
    start->head.resize(static_cast<std::size_t>(got));
    BitmapForm& form = start->form;
    form = ExamineBitmapForm(start->head.data(), start->head.size(), source.size());
    if (!form.converted()) {
        *refusal = form.refusal;
        return false;
    }
    *refusal = PixelLimitRefusal(static_cast<std::uint64_t>(form.layout.width), form.rows,
                                 options.maxPixels);
    if (!refusal->empty()) {
        return false;
    }
    const std::uint64_t pixelOffset = form.layout.pixelOffset;
    // Pixels that came with the head are copied to early before they are erased from it.
    // head.size() then equals the pixel offset, so neither the palette step nor ReadToPixels reads
    // again from a source that is already past it.
    if (start->head.size() > pixelOffset) {
        const auto pixels = start->head.begin() + static_cast<std::ptrdiff_t>(pixelOffset);
        start->early.assign(pixels, start->head.end());
        start->head.erase(pixels, start->head.end());
    }
    // The head as far as the palette goes, within the bytes before the pixels.
    const std::uint64_t paletteEnd = form.paletteOffset + 4 * std::uint64_t{form.paletteEntries};
    // With 54 bytes held and 256 entries from offset 54, this gives 54 + 1024 = 1078, or the pixel
    // offset if that is smaller.
    const std::uint64_t headEnd =
        std::min<std::uint64_t>(std::max<std::uint64_t>(start->head.size(), paletteEnd),
                                form.layout.pixelOffset);
    if (headEnd > start->head.size()) {
        const std::size_t had = start->head.size();
        start->head.resize(static_cast<std::size_t>(headEnd));
        const std::int64_t more = ReadUpTo(source, start->head.data() + had, headEnd - had);
        if (more != static_cast<std::int64_t>(headEnd - had)) {
            *refusal = ShortReadRefusal(source, more, had, form.layout.keptBytes);
            return false;
        }
    }
    start->palette.clear();
    KeepRange(0, start->head.data(), start->head.size(), form.paletteOffset, paletteEnd,
              &start->palette);
    return true;
}

bool ReadToPixels(ByteSource& source, const BitmapStart& start,
                  const std::function<bool(std::uint64_t, const std::uint8_t*, std::size_t)>& take,
                  std::string* refusal) {
    const std::uint64_t end = start.form.layout.pixelOffset;
    std::uint64_t at = start.head.size();
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(
        std::min<std::uint64_t>(kPieceBytes, end > at ? end - at : 0)));
    while (at < end) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), end - at));
        const std::int64_t got = ReadUpTo(source, piece.data(), want);
        // A piece that is not complete is not passed to take.
        if (got != static_cast<std::int64_t>(want)) {
            *refusal = ShortReadRefusal(source, got, at, start.form.layout.keptBytes);
            return false;
        }
        if (!take(at, piece.data(), want)) {
            return false;
        }
        at += want;
    }
    return true;
}

}  // namespace mirrowen_cli
