// SPDX-License-Identifier: MIT
#include "raster_header.h"

#include <cstring>

namespace mirrowen_filter {

namespace {

// libcups reads a header from these bytes: the stream's start, then the
// header.
struct HeaderSource {
    const std::uint8_t* parts[2];
    std::size_t sizes[2];
    int part = 0;
    std::size_t offset = 0;
};

ssize_t ReadHeaderBytes(void* context, unsigned char* buffer, size_t length) {
    auto* source = static_cast<HeaderSource*>(context);
    std::size_t done = 0;
    while (done < length && source->part < 2) {
        const std::size_t left = source->sizes[source->part] - source->offset;
        const std::size_t count = left < length - done ? left : length - done;
        if (count > 0) {
            std::memcpy(buffer + done, source->parts[source->part] + source->offset, count);
        }
        done += count;
        source->offset += count;
        if (source->offset == source->sizes[source->part]) {
            ++source->part;
            source->offset = 0;
        }
    }
    return static_cast<ssize_t>(done);
}

ssize_t AppendHeaderBytes(void* context, unsigned char* buffer, size_t length) {
    static_cast<std::vector<std::uint8_t>*>(context)->insert(
        static_cast<std::vector<std::uint8_t>*>(context)->end(), buffer, buffer + length);
    return static_cast<ssize_t>(length);
}

// Colour spaces whose blank is all bits set (light, not ink), as libcups
// fills a line's blank rest.
bool BlankIsOnes(unsigned space) {
    return space == CUPS_CSPACE_W || space == CUPS_CSPACE_RGB || space == CUPS_CSPACE_RGBW ||
           space == CUPS_CSPACE_SW || space == CUPS_CSPACE_SRGB || space == CUPS_CSPACE_ADOBERGB;
}

// Whether libcups reads `written` (a stream's start and one header, as it
// wrote them for `header`) back as a header whose lines lie as `header`'s.
bool ReadsBackAlike(const std::vector<std::uint8_t>& written,
                    const cups_page_header2_t& header) {
    StreamStart start;
    if (written.size() < kSyncBytes || !RecogniseSync(written.data(), &start)) {
        return false;
    }
    start.size = StartBytes(start.form);
    if (written.size() < start.size) {
        return false;
    }
    std::memcpy(start.bytes, written.data(), start.size);
    cups_page_header2_t back;
    PageLayout wrote;
    PageLayout read;
    return ParseHeader(start, written.data() + start.size, written.size() - start.size, &back) &&
           LayoutOf(header, &wrote) && LayoutOf(back, &read) &&
           read.lineBytes == wrote.lineBytes && read.lines == wrote.lines &&
           read.unit == wrote.unit && read.sixteenBit == wrote.sixteenBit;
}

}  // namespace

bool ParseHeader(const StreamStart& start, const std::uint8_t* bytes, std::size_t size,
                 cups_page_header2_t* header) {
    HeaderSource source{{start.bytes, bytes}, {start.size, size}};
    cups_raster_t* raster = cupsRasterOpenIO(ReadHeaderBytes, &source, CUPS_RASTER_READ);
    if (raster == nullptr) {
        return false;
    }
    const bool read = cupsRasterReadHeader2(raster, header) != 0;
    cupsRasterClose(raster);
    return read;
}

bool SerializeHeader(RasterForm form, const cups_page_header2_t& header, bool first,
                     std::vector<std::uint8_t>* bytes, std::string* problem) {
    if (form == RasterForm::kApple && header.HWResolution[1] == 0) {
        *problem = "has no vertical resolution, which Apple raster needs";
        return false;
    }
    std::vector<std::uint8_t> written;
    cups_raster_t* raster = cupsRasterOpenIO(AppendHeaderBytes, &written, WriteMode(form));
    if (raster == nullptr) {
        return false;
    }
    cups_page_header2_t copy = header;
    const bool put = cupsRasterWriteHeader2(raster, &copy) != 0;
    cupsRasterClose(raster);
    const std::size_t skip = first ? 0 : StartBytes(form);
    if (!put || written.size() < skip) {
        *problem = "cannot be written as " + FormName(form);
        return false;
    }
    // libcups writes some headers that it cannot read back, or reads with
    // other lines (an unknown colour space, 1-bit pages in Apple raster):
    // the next program could not read the page.
    if (!ReadsBackAlike(written, header)) {
        *problem = "cannot be written as " + FormName(form) + " so that it reads back alike";
        return false;
    }
    bytes->assign(written.begin() + static_cast<std::ptrdiff_t>(skip), written.end());
    return true;
}

void SwapSampleBytes(std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t first = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = first;
    }
}

// The bytes of an enumeration field, read as the number they hold.
template <typename Field>
unsigned NumberIn(const Field& field) {
    static_assert(sizeof(Field) == sizeof(unsigned), "a 32-bit header field");
    unsigned number = 0;
    std::memcpy(&number, &field, sizeof number);
    return number;
}

unsigned ColorOrderOf(const cups_page_header2_t& header) {
    return NumberIn(header.cupsColorOrder);
}

unsigned ColorSpaceOf(const cups_page_header2_t& header) {
    return NumberIn(header.cupsColorSpace);
}

bool LayoutOf(const cups_page_header2_t& header, PageLayout* layout) {
    PageLayout result;
    result.lineBytes = header.cupsBytesPerLine;
    result.lines = header.cupsHeight;
    const unsigned order = ColorOrderOf(header);
    if (order == CUPS_ORDER_PLANAR) {
        result.lines *= header.cupsNumColors;
    }
    const unsigned bits =
        order == CUPS_ORDER_CHUNKED ? header.cupsBitsPerPixel : header.cupsBitsPerColor;
    result.unit = (bits + 7) / 8;
    result.white = BlankIsOnes(ColorSpaceOf(header)) ? 0xFF : 0x00;
    result.sixteenBit = header.cupsBitsPerColor == 16 || header.cupsBitsPerPixel == 12 ||
                        header.cupsBitsPerPixel == 16;
    // Lines of no bytes would let a page of many lines take no input.
    if (result.lineBytes == 0 || result.unit == 0 || result.unit > kMaxUnitBytes ||
        result.lineBytes % result.unit != 0) {
        return false;
    }
    *layout = result;
    return true;
}

}  // namespace mirrowen_filter
