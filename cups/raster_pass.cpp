// SPDX-License-Identifier: MIT
#include "raster_pass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rgb_band.h"

namespace mirrowen_filter {

namespace {

// Bytes per band for lines of `lineBytes`: as many whole lines as fit, or
// for longer lines a part of one, a whole number of pixels.
std::size_t BandBytes(std::uint64_t lineBytes) {
    // A 7500-byte line fits 209 times into the 1572864 bytes of kBandBytes, so its bands are
    // 1567500 bytes. The zero test keeps the division defined.
    if (lineBytes > 0 && lineBytes <= kBandBytes) {
        return static_cast<std::size_t>(kBandBytes / lineBytes * lineBytes);
    }
    // kBandBytes is a multiple of 3, so a band that cuts a long line still ends between 24-bit
    // pixels.
    return kBandBytes;
}

std::string PageText(unsigned page) { return "page " + std::to_string(page); }

}  // namespace

bool ConvertsPageForm(const cups_page_header2_t& header) {
    const bool rgb = header.cupsColorSpace == CUPS_CSPACE_RGB ||
                     header.cupsColorSpace == CUPS_CSPACE_SRGB ||
                     header.cupsColorSpace == CUPS_CSPACE_ADOBERGB;
    // Both sides are 64-bit because 3 * cupsWidth can wrap in 32 bits: a width of 1431655766 would
    // give 2 and match a two-byte line.
    return rgb && header.cupsColorOrder == CUPS_ORDER_CHUNKED && header.cupsBitsPerColor == 8 &&
           header.cupsBitsPerPixel == 24 &&
           static_cast<std::uint64_t>(header.cupsBytesPerLine) ==
               3 * static_cast<std::uint64_t>(header.cupsWidth);
}

// Tries the setting on a single white pixel and discards the result; the factors are copied
// because ConvertRgbBand takes them by non-const pointer.
bool SettingConverts(const JobSetting& setting) {
    std::uint8_t pixel[3] = {255, 255, 255};
    RgbTriple factors = setting.factors;
    return ConvertRgbBand(pixel, 1, &factors, setting.cct) == MIRROWEN_OK;
}

PassResult CopyRasterPages(cups_raster_t* in, cups_raster_t* out, const JobSetting& setting,
                           const MessageSink& log) {
    PassResult result;
    std::vector<std::uint8_t> band(kBandBytes);
    RgbTriple factors = setting.factors;
    cups_page_header2_t header;
    while (cupsRasterReadHeader2(in, &header)) {
        const unsigned page = result.pages + 1;
        const bool convert = setting.convert && ConvertsPageForm(header);
        log("DEBUG: " + PageText(page) + ": " + std::to_string(header.cupsWidth) + "x" +
            std::to_string(header.cupsHeight) + ", " + std::to_string(header.cupsBitsPerPixel) +
            " bits per pixel, colour space " + std::to_string(header.cupsColorSpace) + ": " +
            (convert ? "converted" : "passed through"));
        if (!cupsRasterWriteHeader2(out, &header)) {
            result.error = "cannot write the header of " + PageText(page);
            return result;
        }
        // Widened before multiplying, since a page may exceed 4 GiB. A page with no bytes skips
        // the loop and still counts as written.
        std::uint64_t remaining =
            static_cast<std::uint64_t>(header.cupsBytesPerLine) * header.cupsHeight;
        const std::size_t bandBytes = BandBytes(header.cupsBytesPerLine);
        while (remaining > 0) {
            // Never more than kBandBytes, so it fits both `band` and the unsigned length libcups
            // takes.
            const auto bytes = static_cast<unsigned>(std::min<std::uint64_t>(bandBytes, remaining));
            if (cupsRasterReadPixels(in, band.data(), bytes) != bytes) {
                result.error = PageText(page) + " ends before its last line";
                return result;
            }
            // Dividing by 3 leaves no remainder: `convert` implies lines of 3 * cupsWidth bytes,
            // so the page, each full band and the shorter last one are whole pixels.
            if (convert &&
                ConvertRgbBand(band.data(), bytes / 3, &factors, setting.cct) != MIRROWEN_OK) {
                result.error = "BmpBufferConvert refused " + PageText(page);
                return result;
            }
            if (cupsRasterWritePixels(out, band.data(), bytes) != bytes) {
                result.error = "cannot write " + PageText(page);
                return result;
            }
            remaining -= bytes;
        }
        // Set only after the last band, so on an error `pages` leaves out the page that failed.
        result.pages = page;
    }
    result.ok = true;
    return result;
}

}  // namespace mirrowen_filter
