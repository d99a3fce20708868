// SPDX-License-Identifier: MIT
#include "cli/formats/core/reader_checks.h"

#include <cstring>

namespace mirrowen_cli {

std::string PixelLimitRefusal(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    // Width and height are below 2^32 each, so the product fits.
    const std::uint64_t pixels = width * height;
    if (pixels <= maxPixels) {
        return {};
    }
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels (" +
           std::to_string(pixels) + "), more than the limit of " + std::to_string(maxPixels) +
           " pixels; --max-pixels N raises it";
}

std::string SizeRefusal(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    if (width == 0 || height == 0) {
        return "has no pixels";
    }
    if (width > static_cast<std::uint64_t>(kMaxImageDimension) ||
        height > static_cast<std::uint64_t>(kMaxImageDimension)) {
        return "is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels; at most " + std::to_string(kMaxImageDimension) +
               " each way can be converted";
    }
    return PixelLimitRefusal(width, height, maxPixels);
}

std::string EmptyImageRefusal(const char* formatName, const ImageInfo& info) {
    if (info.width > 0 && info.height > 0) {
        return {};
    }
    return std::string("a ") + formatName + " file cannot hold an image of " +
           std::to_string(info.width) + " x " + std::to_string(info.height) +
           " pixels; write a bitmap instead";
}

bool IsGrayProfile(const Bytes& profile) {
    // The data colour space signature of an ICC profile header, at byte 16.
    return profile.size() >= 20 && std::memcmp(profile.data() + 16, "GRAY", 4) == 0;
}

}  // namespace mirrowen_cli
