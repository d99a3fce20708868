// SPDX-License-Identifier: MIT
// What the bitmap decoder and the bitmap rewriter read alike before the
// pixels: the head (examined by ExamineBitmapForm, checked against the
// pixel limit), and the bytes after it up to the pixel data offset, of
// which the palette is held.
#ifndef MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_START_H
#define MIRROWEN_CLI_FORMATS_BITMAP_BITMAP_START_H

#include <cstdint>
#include <functional>
#include <string>

#include "cli/common/bytes.h"
#include "cli/formats/bitmap/bitmap_form.h"
#include "cli/formats/core/byte_source.h"
#include "cli/formats/core/codec.h"

namespace mirrowen_cli {

struct BitmapStart {
    BitmapForm form;
    // The file's first bytes, up to the end of the palette (at least
    // mirrowen::kBitmapHeadBytes, fewer when the pixel data comes earlier
    // or the file ends), never past the pixel data offset.
    Bytes head;
    // The palette's entries, 4 bytes each; empty for the other forms.
    Bytes palette;
    // Pixel data read with the head (a file whose pixels start early),
    // which the pixels' reader takes first.
    Bytes early;
};

// Reads the head and the palette from the start of `source`; false with a
// refusal (to follow the input's name) for a form that is not converted,
// an image above the pixel limit, or a file that cannot be read.
bool ReadBitmapStart(ByteSource& source, const DecodeOptions& options, BitmapStart* start,
                     std::string* refusal);

// Reads on from the end of the head to the pixel data offset, passing each
// piece read, with its offset in the file, to `take`; false with
// `*refusal` when the source ends or fails first, or `take` refuses.
bool ReadToPixels(ByteSource& source, const BitmapStart& start,
                  const std::function<bool(std::uint64_t, const std::uint8_t*, std::size_t)>& take,
                  std::string* refusal);

// The part of a piece at `offset` that falls in [from, to), appended to
// `*kept`.
void KeepRange(std::uint64_t offset, const std::uint8_t* data, std::size_t size,
               std::uint64_t from, std::uint64_t to, Bytes* kept);

// Why a read came short: the file is cut (`got` bytes of `wanted` after
// `at`), or the source failed.
std::string ShortReadRefusal(const ByteSource& source, std::int64_t got, std::uint64_t at,
                             std::uint64_t keptBytes);

}  // namespace mirrowen_cli

#endif
