// SPDX-License-Identifier: MIT
#include "raster_form.h"

#include <cstring>

#include "raster_header.h"

namespace mirrowen_filter {

namespace {

// Tells raster streams apart by their opening bytes and holds what reading and writing need to
// know of each form, such as header size, compression and byte order. Recognition goes in steps,
// because four bytes do not always settle it: RecogniseSync fills a StreamStart, AppleStartIsWhole
// checks it once the remaining Apple bytes are in, and NamesPwgRaster looks into a page header.
// ChooseOutputForm then picks the form to write.
struct SyncWord {
    char text[kSyncBytes + 1];
    RasterForm form;
    bool bigEndian;
};

// PWG raster has no row, since its "RaS2" is also that of version 2; such a stream counts as
// kCupsV2 until its first header says otherwise.
constexpr SyncWord kSyncWords[] = {
    {"RaSt", RasterForm::kCupsV1, true}, {"tSaR", RasterForm::kCupsV1, false},
    {"RaS2", RasterForm::kCupsV2, true}, {"2SaR", RasterForm::kCupsV2, false},
    {"RaS3", RasterForm::kCupsV3, true}, {"3SaR", RasterForm::kCupsV3, false},
    {"UNIR", RasterForm::kApple, true},
};

constexpr char kAppleMagic[] = "UNIRAST";  // and its zero byte
constexpr char kPwgClass[] = "PwgRaster";  // and its zero byte

}  // namespace

bool RecogniseSync(const std::uint8_t* sync, StreamStart* start) {
    for (const SyncWord& word : kSyncWords) {
        if (std::memcmp(sync, word.text, kSyncBytes) == 0) {
            start->form = word.form;
            start->bigEndian = word.bigEndian;
            std::memcpy(start->bytes, sync, kSyncBytes);
            start->size = kSyncBytes;
            return true;
        }
    }
    return false;
}

std::size_t StartBytes(RasterForm form) {
    return form == RasterForm::kApple ? kAppleStartBytes : kSyncBytes;
}

// Needs the bytes after the sync word copied into `start` first: the comparison covers eight
// bytes, the zero byte included.
bool AppleStartIsWhole(const StreamStart& start) {
    return std::memcmp(start.bytes, kAppleMagic, sizeof kAppleMagic) == 0;
}

bool NamesPwgRaster(const StreamStart& start, const std::uint8_t* header, std::size_t size) {
    // The size is tested before the ten bytes are compared, so a shorter header is not read past
    // its end.
    return start.form == RasterForm::kCupsV2 && start.bigEndian && size >= sizeof kPwgClass &&
           std::memcmp(header, kPwgClass, sizeof kPwgClass) == 0;
}

std::size_t HeaderBytes(RasterForm form) {
    switch (form) {
        case RasterForm::kCupsV1: return sizeof(cups_page_header_t);
        case RasterForm::kApple: return 32;
        case RasterForm::kCupsV2:
        case RasterForm::kCupsV3:
        case RasterForm::kPwg: break;
    }
    return sizeof(cups_page_header2_t);
}

bool Compressed(RasterForm form) {
    return form != RasterForm::kCupsV1 && form != RasterForm::kCupsV3;
}

bool WritesBigEndian(RasterForm form) {
    return form == RasterForm::kPwg || form == RasterForm::kApple || kMachineIsBigEndian;
}

cups_mode_t WriteMode(RasterForm form) {
    switch (form) {
        case RasterForm::kCupsV1:
        case RasterForm::kCupsV3: return CUPS_RASTER_WRITE;
        case RasterForm::kCupsV2: return CUPS_RASTER_WRITE_COMPRESSED;
        case RasterForm::kPwg: return CUPS_RASTER_WRITE_PWG;
        case RasterForm::kApple: break;
    }
    return CUPS_RASTER_WRITE_APPLE;
}

RasterForm ChooseOutputForm(const char* finalContentType, RasterForm input) {
    if (finalContentType != nullptr && std::strcmp(finalContentType, "image/pwg-raster") == 0) {
        return RasterForm::kPwg;
    }
    if (finalContentType != nullptr && std::strcmp(finalContentType, "image/urf") == 0) {
        return RasterForm::kApple;
    }
    // Turning version 1 into 3 here keeps the chosen form in step with WriteMode, which writes
    // both the same way.
    return input == RasterForm::kCupsV1 ? RasterForm::kCupsV3 : input;
}

std::string FormName(RasterForm form) {
    switch (form) {
        case RasterForm::kCupsV1: return "CUPS raster v1";
        case RasterForm::kCupsV2: return "CUPS raster v2";
        case RasterForm::kCupsV3: return "CUPS raster v3";
        case RasterForm::kPwg: return "PWG raster";
        case RasterForm::kApple: break;
    }
    return "Apple raster";
}

}  // namespace mirrowen_filter
