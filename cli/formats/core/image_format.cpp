// SPDX-License-Identifier: MIT
#include "cli/formats/core/image_format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>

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

}  // namespace mirrowen_cli
