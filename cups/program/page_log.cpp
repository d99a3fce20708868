// SPDX-License-Identifier: MIT
#include "page_log.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace mirrowen_filter {

// Decides from the job's two content types whether this filter counts pages, and formats the line
// for one page; neither function writes or keeps state.
bool CountsPages(const char* contentType, const char* finalContentType) {
    if (contentType == nullptr || finalContentType == nullptr ||
        std::strcmp(contentType, finalContentType) != 0) {
        return false;
    }
    return std::strcmp(finalContentType, "image/pwg-raster") == 0 ||
           std::strcmp(finalContentType, "image/urf") == 0;
}

std::string PageLine(unsigned page, const std::string& copies) {
    std::uint32_t count = 0;
    const char* end = copies.data() + copies.size();
    const std::from_chars_result parsed = std::from_chars(copies.data(), end, count);
    // The whole string has to be a number from 1 to 4294967295: "2x", "-1", "0" and an empty
    // string all count as one copy.
    if (parsed.ec != std::errc() || parsed.ptr != end || count == 0) {
        count = 1;
    }
    return "PAGE: " + std::to_string(page) + " " + std::to_string(count);
}

}  // namespace mirrowen_filter
