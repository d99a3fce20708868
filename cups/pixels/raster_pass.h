// SPDX-License-Identifier: MIT
// The filter's work: every page of one raster stream copied to another,
// its header unchanged, its pixels converted when the page is 8-bit chunky
// RGB and copied byte for byte otherwise. Lines are streamed in bands of
// bounded size, as many whole lines as fit, or for longer lines in pieces
// of whole pixels, so memory does not follow the page in either direction.
#ifndef MIRROWEN_CUPS_PIXELS_RASTER_PASS_H
#define MIRROWEN_CUPS_PIXELS_RASTER_PASS_H

#include <cups/raster.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "byte_stream.h"
#include "filter_messages.h"
#include "job_settings.h"
#include "raster_input.h"

namespace mirrowen_filter {

// The bytes read, converted and written at a time: whole lines where they
// fit, whole pixels always.
constexpr std::size_t kBandBytes = 3 << 19;

// The most lines a band gathers.
constexpr std::size_t kMaxBandLines = 4096;

// Why the page that `header` describes passes unchanged even when the
// job's setting converts ("pages of 16 bits per colour"), or "" for a page
// of the form this filter converts: 8 bits per colour, chunky order, 24
// bits per pixel, an RGB, sRGB or Adobe RGB colour space and lines of
// exactly three bytes per pixel.
std::string UnconvertedForm(const cups_page_header2_t& header);

// What converting at `setting` does to pixels.
enum class SettingEffect {
    kRefused,    // BmpBufferConvert refuses it (gains that are not finite)
    kUnchanged,  // every pixel stays as it is (the setting 0 with no factors)
    kChanges,
};

// Found by converting one pixel of each byte value, which covers every
// pixel: each channel is converted on its own.
SettingEffect EffectOf(const JobSetting& setting);

struct PassOptions {
    JobSetting setting;                           // convert false: every page passes unchanged
    const char* finalContentType = nullptr;       // picks the output form (ChooseOutputForm)
    std::function<void(unsigned page)> pageDone;  // after each page written whole; may be empty
    // Asked before each page and each band or piece of a line, however the
    // bytes come and go: true stops the pass (a cancel). May be empty.
    std::function<bool()> cancelled;
};

struct PassResult {
    bool ok = false;     // every page written, the stream ended where a header was due
    unsigned pages = 0;  // pages written whole
    std::string error;   // what failed, when !ok
    // Bytes after the last page that begin no page (fewer than a header);
    // they are read and left out. A whole header that is malformed fails
    // the pass, after the first page as on it.
    std::uint64_t trailingBytes = 0;
    bool readFailed = false;  // the error is the input's: a read failed
    bool cancelled = false;   // options.cancelled stopped it; `error` says where
};

// Copies every page of `in` (opened) to `sink`, in the form that
// options.finalContentType and the input's form give, until the stream
// ends. Hands a DEBUG: line per page and an INFO: line for each reason a
// page passes unchanged (once each) to `log`.
PassResult CopyRasterPages(RasterInput& in, ByteSink& sink, const PassOptions& options,
                           const MessageSink& log);

}  // namespace mirrowen_filter

#endif
