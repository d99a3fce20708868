// SPDX-License-Identifier: MIT
// The filter's work: every page of one raster stream copied to another,
// its header unchanged, its pixels converted when the page is 8-bit chunky
// RGB and copied byte for byte otherwise. Streams in bands of bounded size,
// so memory does not grow with the page.
#ifndef MIRROWEN_CUPS_RASTER_PASS_H
#define MIRROWEN_CUPS_RASTER_PASS_H

#include <cups/raster.h>

#include <cstddef>
#include <string>

#include "filter_messages.h"
#include "job_settings.h"

namespace mirrowen_filter {

// The bytes read, converted and written at a time: whole lines where they
// fit, whole pixels always.
constexpr std::size_t kBandBytes = 3 << 19;

// Whether the page that `header` describes has a form this filter converts
// (when the job's setting converts at all): 8 bits per colour, chunky order,
// 24 bits per pixel, an RGB, sRGB or Adobe RGB colour space and lines of
// exactly three bytes per pixel. Pages of any other form are copied byte
// for byte.
bool ConvertsPageForm(const cups_page_header2_t& header);

// True when BmpBufferConvert accepts the setting (it refuses settings
// whose gains are not finite, such as strongly negative ones).
bool SettingConverts(const JobSetting& setting);

struct PassResult {
    bool ok = false;
    unsigned pages = 0;  // pages written whole
    std::string error;   // what failed, when !ok
};

// Copies every page of `in` to `out` at `setting` until `in` has no more
// page headers. Hands a DEBUG: line per page to `log`.
PassResult CopyRasterPages(cups_raster_t* in, cups_raster_t* out, const JobSetting& setting,
                           const MessageSink& log);

}  // namespace mirrowen_filter

#endif
