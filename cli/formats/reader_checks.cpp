// SPDX-License-Identifier: MIT
#include "cli/formats/reader_checks.h"

#include <cstring>

namespace mirrowen_cli {

std::string SizeRefusal(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        return "has no pixels";
    }
    if (width > static_cast<std::uint64_t>(kMaxImageDimension) ||
        height > static_cast<std::uint64_t>(kMaxImageDimension)) {
        return "is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels; at most " + std::to_string(kMaxImageDimension) +
               " each way can be converted";
    }
    return {};
}

bool IsGrayProfile(const Bytes& profile) {
    // The data colour space signature of an ICC profile header, at byte 16.
    return profile.size() >= 20 && std::memcmp(profile.data() + 16, "GRAY", 4) == 0;
}

}  // namespace mirrowen_cli
