// SPDX-License-Identifier: MIT
#include "raster_pass.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "raster_output.h"
#include "rgb_band.h"

namespace mirrowen_filter {

namespace {

std::string PageText(unsigned page) { return "page " + std::to_string(page); }

bool IsRgbSpace(unsigned space) {
    return space == CUPS_CSPACE_RGB || space == CUPS_CSPACE_SRGB || space == CUPS_CSPACE_ADOBERGB;
}

std::string SpaceName(unsigned space) {
    switch (space) {
        case CUPS_CSPACE_W:
        case CUPS_CSPACE_SW: return "gray";
        case CUPS_CSPACE_K: return "black";
        case CUPS_CSPACE_CMYK:
        case CUPS_CSPACE_KCMY:
        case CUPS_CSPACE_YMCK: return "CMYK";
        case CUPS_CSPACE_CMY:
        case CUPS_CSPACE_YMC: return "CMY";
        default: break;
    }
    return "colour space " + std::to_string(space);
}

// What is done to the bytes of a page between reading and writing them.
struct PageWork {
    bool convert = false;
    RgbTriple* factors = nullptr;
    std::int32_t cct = 0;

    bool Apply(std::uint8_t* bytes, std::size_t size) const {
        return !convert || ConvertBgrBand(bytes, size / 3, factors, cct) == MIRROWEN_OK;
    }
};

class PageCopy {
public:
    PageCopy(RasterInput& in, RasterOutput& out, std::vector<std::uint8_t>& band,
             const std::function<bool()>& cancelled)
        : in_(in), out_(out), band_(band), groups_(kMaxBandLines), cancelled_(cancelled) {}

    // Copies the page's lines; false with `*problem` set, or with
    // stopped() true.
    bool Copy(const PageLayout& layout, const PageWork& work, std::string* problem) {
        return layout.lineBytes <= band_.size() ? CopyBands(layout, work, problem)
                                                : CopyPieces(layout, work, problem);
    }

    // Whether a copy stopped for a cancel.
    bool stopped() const { return stopped_; }

private:
    // Whether the pass is told to stop; asked before each band or piece,
    // so that it stops even where no read or write ever waits.
    bool Cancelled() {
        stopped_ = stopped_ || (cancelled_ && cancelled_());
        return stopped_;
    }

    struct Group {
        std::size_t offset;
        std::uint32_t count;
    };

    bool ReadFailure(std::string* problem) const {
        *problem = in_.failed() ? "could not be read" : "ends before its last line";
        return false;
    }

    bool WriteGroup(const std::uint8_t* line, std::size_t size, std::uint32_t count) {
        // Uncompressed output has no repeat count: the line goes out again.
        const bool repeats = Compressed(out_.form());
        for (std::uint32_t i = 0; i < (repeats ? 1u : count); ++i) {
            if (!out_.BeginLines(repeats ? count : 1) || !out_.WriteLine(line, size)) {
                return false;
            }
        }
        return true;
    }

    // Lines that fit the band: as many whole lines at a time as fit.
    bool CopyBands(const PageLayout& layout, const PageWork& work, std::string* problem) {
        const std::size_t line = layout.lineBytes;
        std::uint64_t left = layout.lines;
        while (left > 0) {
            if (Cancelled()) {
                return false;
            }
            std::size_t used = 0;
            std::size_t count = 0;
            while (left > 0 && count < groups_.size() && used + line <= band_.size()) {
                std::uint32_t lines = 0;
                if (!in_.NextLines(&lines) || !in_.ReadLine(band_.data() + used, line)) {
                    return ReadFailure(problem);
                }
                groups_[count++] = {used, lines};
                used += line;
                left -= lines;
            }
            if (!work.Apply(band_.data(), used)) {
                *problem = "is refused by BmpBufferConvert";
                return false;
            }
            for (std::size_t i = 0; i < count; ++i) {
                if (!WriteGroup(band_.data() + groups_[i].offset, line, groups_[i].count)) {
                    *problem = "cannot be written";
                    return false;
                }
            }
        }
        return true;
    }

    // Lines longer than the band: each in pieces of whole units.
    bool CopyPieces(const PageLayout& layout, const PageWork& work, std::string* problem) {
        const std::size_t piece = band_.size() / layout.unit * layout.unit;
        std::uint64_t left = layout.lines;
        while (left > 0) {
            std::uint32_t lines = 0;
            if (!in_.NextLines(&lines)) {
                return ReadFailure(problem);
            }
            // Only a compressed input has groups, and then the output is
            // compressed too (ChooseOutputForm).
            if (!out_.BeginLines(lines)) {
                *problem = "cannot be written";
                return false;
            }
            for (std::size_t done = 0; done < layout.lineBytes;) {
                if (Cancelled()) {
                    return false;
                }
                const std::size_t size = std::min(piece, layout.lineBytes - done);
                if (!in_.ReadLine(band_.data(), size)) {
                    return ReadFailure(problem);
                }
                if (!work.Apply(band_.data(), size)) {
                    *problem = "is refused by BmpBufferConvert";
                    return false;
                }
                if (!out_.WriteLine(band_.data(), size)) {
                    *problem = "cannot be written";
                    return false;
                }
                done += size;
            }
            left -= lines;
        }
        return true;
    }

    RasterInput& in_;
    RasterOutput& out_;
    std::vector<std::uint8_t>& band_;
    std::vector<Group> groups_;
    const std::function<bool()>& cancelled_;
    bool stopped_ = false;
};

}  // namespace

std::string UnconvertedForm(const cups_page_header2_t& header) {
    if (header.cupsBitsPerColor != 8) {
        return "pages of " + std::to_string(header.cupsBitsPerColor) + " bits per colour";
    }
    if (ColorOrderOf(header) == CUPS_ORDER_BANDED) {
        return "pages in banded colour order";
    }
    if (ColorOrderOf(header) == CUPS_ORDER_PLANAR) {
        return "pages in planar colour order";
    }
    if (ColorOrderOf(header) != CUPS_ORDER_CHUNKED) {
        return "pages in colour order " + std::to_string(ColorOrderOf(header));
    }
    if (!IsRgbSpace(ColorSpaceOf(header))) {
        return SpaceName(ColorSpaceOf(header)) + " pages";
    }
    if (header.cupsBitsPerPixel != 24 || static_cast<std::uint64_t>(header.cupsBytesPerLine) !=
                                             3 * static_cast<std::uint64_t>(header.cupsWidth)) {
        return "RGB pages of " + std::to_string(header.cupsBitsPerPixel) +
               " bits per pixel or padded lines";
    }
    return "";
}

SettingEffect EffectOf(const JobSetting& setting) {
    std::uint8_t pixels[3 * 256];
    for (std::size_t i = 0; i < sizeof pixels; ++i) {
        pixels[i] = static_cast<std::uint8_t>(i / 3);
    }
    RgbTriple factors = setting.factors;
    if (ConvertBgrBand(pixels, 256, &factors, setting.cct) != MIRROWEN_OK) {
        return SettingEffect::kRefused;
    }
    for (std::size_t i = 0; i < sizeof pixels; ++i) {
        if (pixels[i] != i / 3) {
            return SettingEffect::kChanges;
        }
    }
    return SettingEffect::kUnchanged;
}

PassResult CopyRasterPages(RasterInput& in, ByteSink& sink, const PassOptions& options,
                           const MessageSink& log) {
    PassResult result;
    std::vector<std::uint8_t> band(kBandBytes);
    RgbTriple factors = options.setting.factors;
    std::unique_ptr<RasterOutput> out;
    std::unique_ptr<PageCopy> copy;
    std::set<std::string> told;
    for (;;) {
        cups_page_header2_t header;
        PageLayout layout;
        const unsigned page = result.pages + 1;
        if (options.cancelled && options.cancelled()) {
            result.cancelled = true;
            result.error = "cancelled before " + PageText(page);
            return result;
        }
        const HeaderResult next = in.NextPage(&header, &layout);
        if (next == HeaderResult::kFailed) {
            result.error = "reading the header of " + PageText(page) + " failed";
            result.readFailed = true;
            return result;
        }
        if (next != HeaderResult::kPage) {
            // A whole header that cannot be read is a page lost, on any
            // page: never the end of the job.
            if (next == HeaderResult::kMalformed) {
                result.error = "the header of " + PageText(page) + " is malformed";
                if (out != nullptr) {
                    out->Flush();  // the pages before it, whole
                }
                return result;
            }
            if (result.pages == 0) {
                result.error = next == HeaderResult::kEnd
                                   ? "no pages found"
                                   : "the stream ends inside the header of page 1";
                return result;
            }
            // After a page, fewer bytes than a header begin no page.
            if (next == HeaderResult::kCutShort) {
                result.trailingBytes = in.Drain();
                result.readFailed = in.failed();
            }
            result.ok = !result.readFailed && (out == nullptr || out->Flush());
            if (!result.ok) {
                result.error = result.readFailed ? "reading failed after " + PageText(page - 1)
                                                 : "cannot write the end of the stream";
            }
            return result;
        }
        if (out == nullptr) {
            out = std::make_unique<RasterOutput>(
                sink, ChooseOutputForm(options.finalContentType, in.form()));
            copy = std::make_unique<PageCopy>(in, *out, band, options.cancelled);
            log("DEBUG: " + FormName(in.form()) + " in, " + FormName(out->form()) + " out");
        }
        const std::string unconverted = UnconvertedForm(header);
        PageWork work;
        work.convert = options.setting.convert && unconverted.empty();
        work.factors = &factors;
        work.cct = options.setting.cct;
        if (options.setting.convert && !unconverted.empty() && told.insert(unconverted).second) {
            log("INFO: " + unconverted + " pass unchanged: the filter converts 8-bit RGB pages");
        }
        log("DEBUG: " + PageText(page) + ": " + std::to_string(header.cupsWidth) + "x" +
            std::to_string(header.cupsHeight) + ", " + std::to_string(header.cupsBitsPerPixel) +
            " bits per pixel, colour space " + std::to_string(ColorSpaceOf(header)) + ": " +
            (work.convert ? "converted" : "passed through"));
        std::string problem;
        if (!out->WriteHeader(header, layout, &problem)) {
            result.error = problem.empty() ? "cannot write the header of " + PageText(page)
                                           : "the header of " + PageText(page) + " " + problem;
            return result;
        }
        // The library's order, blue, green, red, from reading to writing.
        in.ReverseUnits(work.convert);
        out->ReverseUnits(work.convert);
        if (!copy->Copy(layout, work, &problem)) {
            result.cancelled = copy->stopped();
            result.error = result.cancelled ? "cancelled in " + PageText(page)
                                            : PageText(page) + " " + problem;
            result.readFailed = in.failed();
            return result;
        }
        result.pages = page;
        if (options.pageDone) {
            options.pageDone(page);
        }
    }
}

}  // namespace mirrowen_filter
