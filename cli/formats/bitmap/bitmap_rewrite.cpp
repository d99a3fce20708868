// SPDX-License-Identifier: MIT
#include "cli/formats/bitmap/bitmap_rewrite.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cli/formats/bitmap/bitmap_pixels.h"
#include "cli/formats/bitmap/bitmap_start.h"

namespace mirrowen_cli {

namespace {

constexpr std::size_t kPieceBytes = 65536;

// The palette's colours converted where they lie in the head.
bool ConvertPalette(BitmapStart* start, PixelPass& pass, std::string* refusal) {
    const std::size_t entries = start->palette.size() / 4;
    if (entries == 0) {
        return true;
    }
    PixelBand band(static_cast<std::int32_t>(entries), false, 1);
    band.SetRows(1);
    std::uint8_t* bgr = band.bgr(0);
    for (std::size_t i = 0; i < entries; ++i) {
        std::memcpy(bgr + 3 * i, &start->palette[4 * i], 3);
    }
    if (!pass.Convert(&band, refusal)) {
        return false;
    }
    std::uint8_t* table = start->head.data() + start->form.paletteOffset;
    for (std::size_t i = 0; i < entries; ++i) {
        std::memcpy(table + 4 * i, bgr + 3 * i, 3);
    }
    return true;
}

class Rewriter {
public:
    Rewriter(ByteSource& source, ByteSink& sink, const BitmapStart& start, PixelPass& pass)
        : source_(start.early.data(), start.early.size(), source),
          raw_(source),
          sink_(sink),
          start_(start),
          form_(start.form),
          pass_(pass) {}

    // The rows, converted as their form asks.
    bool Rows(std::string* refusal) {
        switch (form_.pixels) {
            case BitmapPixels::kIndexed:
                return Copy(form_.layout.pixelOffset, form_.layout.rowsEnd, refusal);
            case BitmapPixels::kRle8:
            case BitmapPixels::kRle4:
                return RleRows(refusal);
            default:
                return ColourRows(refusal);
        }
    }

    // Bytes from `from` to `to` of the file as they are; with `wholly`
    // false, as many of them as the file has.
    bool Copy(std::uint64_t from, std::uint64_t to, std::string* refusal, bool wholly = true) {
        std::vector<std::uint8_t> piece(
            static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, to - from)));
        for (std::uint64_t at = from; at < to;) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), to - at));
            const std::int64_t got = ReadUpTo(source_, piece.data(), want);
            if (got < 0 || (wholly && got != static_cast<std::int64_t>(want))) {
                *refusal = ShortReadRefusal(raw_, got, at, form_.layout.keptBytes);
                return false;
            }
            if (!Write(piece.data(), static_cast<std::size_t>(got))) {
                return false;
            }
            if (got != static_cast<std::int64_t>(want)) {
                return true;
            }
            at += want;
        }
        return true;
    }

private:
    bool ReadExactly(std::uint8_t* data, std::size_t size, std::uint64_t at,
                     std::string* refusal) {
        const std::int64_t got = ReadUpTo(source_, data, size);
        if (got != static_cast<std::int64_t>(size)) {
            *refusal = ShortReadRefusal(raw_, got, at, form_.layout.keptBytes);
            return false;
        }
        return true;
    }

    bool Write(const std::uint8_t* data, std::size_t size) { return sink_.Write(data, size); }

    // 24-bit rows converted where they lie; 16- and 32-bit rows widened
    // into a band, converted, and narrowed back into their bits.
    bool ColourRows(std::string* refusal) {
        const std::int32_t width = form_.layout.width;
        const std::size_t rowBytes = static_cast<std::size_t>(form_.layout.rowBytes);
        const bool direct = form_.pixels == BitmapPixels::kBgr;
        PixelBand band(width, false, PixelBand::RowsFor(width));
        std::vector<std::uint8_t> raw(direct ? 0 : rowBytes * band.capacity());
        const BitmapRows rows(form_, start_.palette);
        for (std::size_t done = 0; done < form_.rows;) {
            const std::size_t count = std::min<std::size_t>(band.capacity(), form_.rows - done);
            // A 24-bit row is a band row, padding and all.
            std::uint8_t* bytes = direct ? band.bgr(0) : raw.data();
            const std::uint64_t at = form_.layout.pixelOffset + done * rowBytes;
            if (!ReadExactly(bytes, count * rowBytes, at, refusal)) {
                return false;
            }
            for (std::size_t r = 0; !direct && r < count; ++r) {
                rows.Unpack(raw.data() + r * rowBytes, &band, r);
            }
            band.SetRows(count);
            if (!pass_.Convert(&band, refusal)) {
                return false;
            }
            for (std::size_t r = 0; !direct && r < count; ++r) {
                rows.Repack(band, r, raw.data() + r * rowBytes);
            }
            if (!Write(bytes, count * rowBytes)) {
                return false;
            }
            done += count;
        }
        return true;
    }

    // RLE data copied as it is, and decoded on the way, so that damaged
    // data is refused as the other outputs refuse it.
    bool RleRows(std::string* refusal) {
        ByteReader reader(source_, form_.layout.rowsEnd - form_.layout.pixelOffset, &sink_);
        RleDecoder decoder(form_);
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(form_.layout.width));
        for (std::uint32_t r = 0; r < form_.rows; ++r) {
            if (!decoder.NextRow(reader, indices.data(), refusal)) {
                return false;
            }
        }
        if (!reader.Drain()) {
            *refusal = reader.failed() && !sink_.error().empty()
                           ? std::string()
                           : ShortReadRefusal(raw_, reader.failed() ? -1 : 0,
                                              source_.position(), form_.layout.keptBytes);
            return false;
        }
        return true;
    }

    ReplaySource source_;
    ByteSource& raw_;
    ByteSink& sink_;
    const BitmapStart& start_;
    const BitmapForm& form_;
    PixelPass& pass_;
};

}  // namespace

bool RewriteBitmap(ByteSource& source, ByteSink& sink, const DecodeOptions& options,
                   PixelPass& pass, std::string* refusal) {
    BitmapStart start;
    if (!ReadBitmapStart(source, options, &start, refusal) ||
        !ConvertPalette(&start, pass, refusal)) {
        return false;
    }
    if (!sink.Write(start.head.data(), start.head.size())) {
        return false;
    }
    const mirrowen::BitmapLayout& layout = start.form.layout;
    Rewriter rewriter(source, sink, start, pass);
    // The bytes between the head and the pixels go as they are; a palette
    // lies within the head.
    return ReadToPixels(
               source, start,
               [&sink](std::uint64_t, const std::uint8_t* data, std::size_t size) {
                   return sink.Write(data, size);
               },
               refusal) &&
           rewriter.Rows(refusal) && rewriter.Copy(layout.rowsEnd, layout.keptBytes, refusal) &&
           rewriter.Copy(layout.keptBytes, layout.carriedEnd, refusal, false);
}

}  // namespace mirrowen_cli
