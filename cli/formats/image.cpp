// SPDX-License-Identifier: MIT
#include "cli/formats/image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace mirrowen_cli {

const char* FormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::kPng: return "PNG";
        case ImageFormat::kJpeg: return "JPEG";
        case ImageFormat::kTiff: return "TIFF";
        case ImageFormat::kBitmap: break;
    }
    return "bitmap";
}

const char* FormatLibrary(ImageFormat format) {
    switch (format) {
        case ImageFormat::kPng: return "libpng";
        case ImageFormat::kJpeg: return "libjpeg";
        case ImageFormat::kTiff: return "libtiff";
        case ImageFormat::kBitmap: break;
    }
    return "the library";
}

ImageFormat SniffFormat(const Bytes& start) {
    auto startsWith = [&start](std::initializer_list<std::uint8_t> signature) {
        return start.size() >= signature.size() &&
               std::equal(signature.begin(), signature.end(), start.begin());
    };
    if (startsWith({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        return ImageFormat::kPng;
    }
    if (startsWith({0xFF, 0xD8, 0xFF})) {
        return ImageFormat::kJpeg;
    }
    if (startsWith({'I', 'I', 42, 0}) || startsWith({'M', 'M', 0, 42}) ||
        startsWith({'I', 'I', 43, 0}) || startsWith({'M', 'M', 0, 43})) {
        return ImageFormat::kTiff;  // classic TIFF or BigTIFF, either byte order
    }
    return ImageFormat::kBitmap;
}

std::optional<ImageFormat> FormatFromName(const std::string& path) {
    std::string extension = std::filesystem::u8path(path).extension().u8string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".bmp" || extension == ".dib") return ImageFormat::kBitmap;
    if (extension == ".png") return ImageFormat::kPng;
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe" ||
        extension == ".jfif") {
        return ImageFormat::kJpeg;
    }
    if (extension == ".tif" || extension == ".tiff") return ImageFormat::kTiff;
    return std::nullopt;
}

Resolution ResolutionIn(const Resolution& resolution, Resolution::Unit unit) {
    constexpr double kMetresPerInch = 0.0254;
    double perMetre = 0.0;
    switch (resolution.unit) {
        case Resolution::Unit::kPerInch: perMetre = 1.0 / kMetresPerInch; break;
        case Resolution::Unit::kPerCentimetre: perMetre = 100.0; break;
        case Resolution::Unit::kPerMetre: perMetre = 1.0; break;
        default: return Resolution{};
    }
    double perUnit = 1.0;
    switch (unit) {
        case Resolution::Unit::kPerInch: perUnit = kMetresPerInch; break;
        case Resolution::Unit::kPerCentimetre: perUnit = 0.01; break;
        case Resolution::Unit::kPerMetre: perUnit = 1.0; break;
        default: return Resolution{};
    }
    return Resolution{unit, resolution.x * perMetre * perUnit, resolution.y * perMetre * perUnit};
}

std::uint32_t WholeResolution(double value, std::uint32_t largest) {
    const double rounded = std::floor(value + 0.5);
    return rounded >= 1.0 && rounded <= largest ? static_cast<std::uint32_t>(rounded) : 0;
}

const ImageCodec* FindCodec(ImageFormat format) {
    switch (format) {
        case ImageFormat::kBitmap: return &kBitmapCodec;
#if MIRROWEN_WITH_PNG
        case ImageFormat::kPng: return &kPngCodec;
#endif
#if MIRROWEN_WITH_JPEG
        case ImageFormat::kJpeg: return &kJpegCodec;
#endif
#if MIRROWEN_WITH_TIFF
        case ImageFormat::kTiff: return &kTiffCodec;
#endif
        default: return nullptr;
    }
}

std::string AvailableFormats() {
    std::string names;
    for (ImageFormat format :
         {ImageFormat::kBitmap, ImageFormat::kPng, ImageFormat::kJpeg, ImageFormat::kTiff}) {
        if (FindCodec(format) != nullptr) {
            names += (names.empty() ? "" : ", ") + std::string(FormatName(format));
        }
    }
    return names;
}

void AppendGrayAsRgb(const std::uint8_t* gray, std::int32_t width, bool alpha, Bytes* samples) {
    const int step = alpha ? 2 : 1;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t value = gray[x * step];
        samples->insert(samples->end(), {value, value, value});
        if (alpha) {
            samples->push_back(gray[x * step + 1]);
        }
    }
}

bool IsGrayProfile(const Bytes& profile) {
    // The data colour space signature of an ICC profile header, at byte 16.
    return profile.size() >= 20 && std::memcmp(profile.data() + 16, "GRAY", 4) == 0;
}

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

}  // namespace mirrowen_cli
