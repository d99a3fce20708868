// SPDX-License-Identifier: MIT
// Seeds of the image_codec target: a selector byte (image_codec_fuzz.cpp),
// then a file of a form its decoder reads or refuses for a reason. Bitmaps
// come from the tests' own writer (test_bitmap.h); PNG, JPEG and TIFF files
// are written with libpng, libjpeg and libtiff themselves, in the forms
// those libraries write and the codecs read (palettes, gray, alpha,
// interlacing, progressive and arithmetic coding, subsampling, planes,
// tiles, compressions, metadata before and after the pixels), where this
// build has the library.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#if MIRROWEN_FUZZ_PNG
#include <png.h>
#endif
#if MIRROWEN_FUZZ_JPEG
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#endif
#if MIRROWEN_FUZZ_TIFF
#include <tiffio.h>
#endif

#include "scratch_directory.h"
#include "seed_writer.h"
#include "test_bitmap.h"

namespace mirrowen_fuzz {

namespace {

const std::string kTarget = "image_codec";

// The selector's fields.
constexpr int kBitmap = 0;
constexpr int kPng = 1;
constexpr int kJpeg = 2;
constexpr int kTiff = 3;
constexpr int kMetadataFirst = 4;
constexpr int kPipe = 8;
constexpr int Capacity(int index) { return index << 4; }
constexpr int PipePieces(int index) { return index << 6; }

void Write(SeedWriter& seeds, const std::string& name, int selector, const Bytes& file) {
    Bytes seed = {static_cast<std::uint8_t>(selector)};
    seed.insert(seed.end(), file.begin(), file.end());
    seeds.Write(kTarget, name, seed);
}

// What the seeds of the image libraries' formats share (none in a build
// without them).
#if MIRROWEN_FUZZ_PNG || MIRROWEN_FUZZ_JPEG || MIRROWEN_FUZZ_TIFF
std::uint8_t Pattern(std::size_t i) { return static_cast<std::uint8_t>(i * 37 + i / 7 + 11); }

// Exif data (a TIFF structure) holding the orientation 6 alone.
const Bytes kExif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
                     0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0};

// An ICC profile of the colour space `space` ("RGB " or "GRAY") with one
// tag, its white point, and patterned bytes after it: what the codecs
// carry, not what a colour engine needs. (libpng reads no iCCP chunk of
// fewer than 81 bytes, which a profile of zeros compresses to.)
Bytes IccProfile(const char* space) {
    Bytes profile(400, 0);
    for (std::size_t i = 164; i < profile.size(); ++i) {
        profile[i] = Pattern(i);
    }
    auto put = [&profile](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            profile[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    };
    auto text = [&profile](std::size_t at, const char* four) {
        std::memcpy(&profile[at], four, 4);
    };
    put(0, static_cast<std::uint32_t>(profile.size()));
    put(8, 0x02100000);
    text(12, "mntr");
    text(16, space);
    text(20, "XYZ ");
    text(36, "acsp");
    // The D50 illuminant, and as the white point.
    for (std::size_t at : {68, 152}) {
        put(at, 0x0000F6D6);
        put(at + 4, 0x00010000);
        put(at + 8, 0x0000D32D);
    }
    put(128, 1);  // one tag: 'wtpt' at 144, 20 bytes
    text(132, "wtpt");
    put(136, 144);
    put(140, 20);
    text(144, "XYZ ");
    return profile;
}
#endif

void BitmapSeeds(SeedWriter& seeds) {
    using mirrowen_test::BitmapForm;
    auto form = [](std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
                   std::uint32_t paletteEntries = 0, bool topDown = false) {
        BitmapForm f;
        f.headerSize = headerSize;
        f.bitsPerPixel = bits;
        f.compression = compression;
        f.paletteEntries = paletteEntries;
        f.topDown = topDown;
        return f;
    };
    auto masked = [&form](std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
                          std::array<std::uint32_t, 4> masks, bool topDown = false) {
        BitmapForm f = form(headerSize, bits, compression, 0, topDown);
        f.masks = masks;
        return f;
    };
    const std::array<std::uint32_t, 4> bgra = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    struct Case {
        const char* name;
        BitmapForm form;
        std::int32_t width;
        std::int32_t height;
        int selector;
    };
    BitmapForm profiled = form(124, 24, 0);
    profiled.profileBytes = 40;
    profiled.profileGap = 6;
    BitmapForm profiledPalette = form(124, 8, 0, 256);
    profiledPalette.profileBytes = 40;
    BitmapForm linked = form(124, 24, 0);
    linked.profileBytes = 12;
    linked.linkedProfile = true;
    // No pixel bytes, and a profile on both sides of where they start.
    BitmapForm profileAcross = form(124, 24, 0);
    profileAcross.profileBytes = 40;
    profileAcross.profileData = 100;
    BitmapForm table = form(108, 24, 0);
    table.tableBytes = 12;
    const Case cases[] = {
        {"bitmap_24_bits", form(40, 24, 0), 5, 3, kBitmap},
        {"bitmap_24_bits_top_down", form(40, 24, 0, 0, true), 5, 3, kBitmap | Capacity(1)},
        {"bitmap_profile_after_rows", profiled, 5, 3, kBitmap | kMetadataFirst},
        {"bitmap_profile_after_rows_piped", profiled, 5, 3,
         kBitmap | kMetadataFirst | kPipe | PipePieces(1)},
        {"bitmap_linked_profile", linked, 4, 2, kBitmap},
        {"bitmap_profile_across_no_pixels", profileAcross, 0, 3, kBitmap | kMetadataFirst},
        {"bitmap_profile_across_no_pixels_piped", profileAcross, 0, 3,
         kBitmap | kMetadataFirst | kPipe | PipePieces(3)},
        {"bitmap_colour_table", table, 3, 2, kBitmap | kPipe | PipePieces(0)},
        {"bitmap_bgrx_32_bits", form(40, 32, 0), 5, 3, kBitmap | Capacity(2)},
        {"bitmap_bgra_32_bits", masked(124, 32, 3, bgra), 5, 3, kBitmap},
        {"bitmap_bgra_32_bits_top_down", masked(108, 32, 3, bgra, true), 4, 3,
         kBitmap | Capacity(3)},
        {"bitmap_rgbx_masks_after_header", masked(40, 32, 3, {0xFF, 0xFF00, 0xFF0000, 0}), 5, 2,
         kBitmap},
        {"bitmap_alpha_masks_after_header", masked(40, 32, 6, bgra), 3, 2, kBitmap},
        {"bitmap_x1r5g5b5", form(40, 16, 0), 5, 3, kBitmap | kPipe | PipePieces(2)},
        {"bitmap_r5g6b5", masked(56, 16, 3, {0xF800, 0x07E0, 0x001F, 0}), 5, 3, kBitmap},
        {"bitmap_a1r5g5b5", masked(56, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}), 3, 2, kBitmap},
        {"bitmap_a4r4g4b4_top_down", masked(124, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, true),
         3, 2, kBitmap},
        {"bitmap_palette_8_bits", form(40, 8, 0, 256), 7, 3, kBitmap | Capacity(1)},
        {"bitmap_palette_8_bits_of_20", form(40, 8, 0, 20), 6, 2, kBitmap},
        {"bitmap_palette_with_profile", profiledPalette, 5, 2, kBitmap | kMetadataFirst},
        {"bitmap_palette_4_bits", form(40, 4, 0, 16), 9, 3, kBitmap},
        {"bitmap_palette_1_bit", form(40, 1, 0, 2), 13, 3, kBitmap | kPipe | PipePieces(1)},
        {"bitmap_palette_top_down", form(40, 8, 0, 256, true), 5, 2, kBitmap},
        {"bitmap_rle8", form(40, 8, 1, 256), 11, 4, kBitmap | Capacity(2)},
        {"bitmap_rle8_piped", form(40, 8, 1, 256), 11, 4, kBitmap | kPipe | PipePieces(1)},
        {"bitmap_rle4", form(40, 4, 2, 16), 11, 4, kBitmap},
        {"bitmap_no_rows", form(40, 24, 0), 4, 0, kBitmap},
        {"bitmap_no_columns", form(40, 24, 0), 0, 3, kBitmap},
        {"bitmap_64_bits", form(40, 64, 0), 2, 2, kBitmap},
        {"bitmap_os2", form(12, 24, 0), 2, 2, kBitmap},
    };
    for (const Case& c : cases) {
        Write(seeds, c.name, c.selector, mirrowen_test::Bitmap(c.width, c.height, c.form));
    }
    // RLE codes of a 6 x 4 image over the data of a plain RLE file of the
    // same size, the rest of it 0.
    const BitmapForm rle8 = form(40, 8, 1, 256);
    const BitmapForm rle4 = form(40, 4, 2, 16);
    auto coded = [](const BitmapForm& f, const Bytes& codes) {
        Bytes file = mirrowen_test::Bitmap(6, 4, f);
        const std::size_t at = mirrowen_test::PixelOffset(f);
        if (at + codes.size() > file.size()) {
            throw std::runtime_error("the RLE codes are longer than the file's data");
        }
        std::fill(file.begin() + static_cast<std::ptrdiff_t>(at), file.end(), 0);
        std::copy(codes.begin(), codes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    // Moves, an early end of line and an early end of the bitmap.
    Write(seeds, "bitmap_rle8_moves", kBitmap,
          coded(rle8, {2, 5, 0, 2, 1, 1, 1, 7, 0, 0, 3, 9, 0, 1}));
    // An absolute run to the row's very end, which fits, and damaged data:
    // absolute runs past a row's end, moves past it and past the last row.
    Write(seeds, "bitmap_rle8_run_to_the_row_end", kBitmap,
          coded(rle8, {0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1}));
    Write(seeds, "bitmap_rle8_absolute_run_past_the_row", kBitmap,
          coded(rle8, {2, 5, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1}));
    Write(seeds, "bitmap_rle4_absolute_run_past_the_row", kBitmap | kPipe | PipePieces(1),
          coded(rle4, {0, 7, 0x12, 0x34, 0x56, 0x70, 0, 1}));
    Write(seeds, "bitmap_rle8_move_past_the_row", kBitmap, coded(rle8, {4, 1, 0, 2, 3, 0, 0, 1}));
    Write(seeds, "bitmap_rle8_move_past_the_last_row", kBitmap,
          coded(rle8, {0, 2, 0, 4, 0, 1}));
}

#if MIRROWEN_FUZZ_PNG
struct PngForm {
    const char* name;
    int colourType;
    int depth;
    bool interlaced;
    bool transparent;  // a tRNS chunk
    bool metadata;     // iCCP (or sRGB), pHYs, gAMA, cHRM and eXIf before the pixels
    bool exifAfter;    // an eXIf chunk after the pixels
    int selector;
};

void AppendPng(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// `exif` is the data of the eXIf chunks; `exifAfter`, when not empty, that
// of the one after the pixels.
Bytes Png(const PngForm& form, png_uint_32 width, png_uint_32 height, const Bytes& exif = kExif,
          const Bytes& exifAfter = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_info_struct(png, &end);
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error(std::string("libpng cannot write ") + form.name);
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, width, height, form.depth, form.colourType,
                 form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const bool palette = form.colourType == PNG_COLOR_TYPE_PALETTE;
    const bool gray = (form.colourType & PNG_COLOR_MASK_COLOR) == 0;
    const int entries = 1 << form.depth;
    std::vector<png_color> colours(static_cast<std::size_t>(entries));
    std::vector<png_byte> alphas(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        colours[i] = {Pattern(3 * i), Pattern(3 * i + 1), Pattern(3 * i + 2)};
        alphas[i] = Pattern(5 * i);
    }
    if (palette) {
        png_set_PLTE(png, info, colours.data(), entries);
    }
    png_color_16 key = {0, 1, 2, 3, 1};
    if (form.transparent) {
        png_set_tRNS(png, info, alphas.data(), palette ? entries : 0, &key);
    }
    const Bytes profile = IccProfile(gray ? "GRAY" : "RGB ");
    if (form.metadata) {
        if (gray) {
            png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
        } else {
            png_set_iCCP(png, info, "seed", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                         static_cast<png_uint_32>(profile.size()));
        }
        png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);
        png_set_gAMA_fixed(png, info, 45455);
        png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()),
                       const_cast<png_bytep>(exif.data()));
    }
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_byte> row(rowBytes);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            for (std::size_t i = 0; i < rowBytes; ++i) {
                row[i] = Pattern(y * rowBytes + i);
            }
            png_write_row(png, row.data());
        }
    }
    if (form.exifAfter) {
        const Bytes& data = exifAfter.empty() ? exif : exifAfter;
        png_set_eXIf_1(png, end, static_cast<png_uint_32>(data.size()),
                       const_cast<png_bytep>(data.data()));
    }
    png_write_end(png, end);
    png_destroy_info_struct(png, &end);
    png_destroy_write_struct(&png, &info);
    return out;
}

void PngSeeds(SeedWriter& seeds) {
    const PngForm forms[] = {
        {"png_rgb", PNG_COLOR_TYPE_RGB, 8, false, false, false, false, kPng},
        {"png_rgb_metadata", PNG_COLOR_TYPE_RGB, 8, false, false, true, true, kPng},
        {"png_rgb_exif_after_first", PNG_COLOR_TYPE_RGB, 8, false, false, false, true,
         kPng | kMetadataFirst},
        {"png_rgb_exif_after_piped", PNG_COLOR_TYPE_RGB, 8, false, false, false, true,
         kPng | kMetadataFirst | kPipe | PipePieces(1)},
        {"png_rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, false, false, kPng | Capacity(1)},
        {"png_rgb_transparent", PNG_COLOR_TYPE_RGB, 8, false, true, false, false, kPng},
        {"png_rgb_interlaced", PNG_COLOR_TYPE_RGB, 8, true, false, false, false,
         kPng | Capacity(3)},
        {"png_rgba_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, false, false, kPng},
        {"png_gray_8", PNG_COLOR_TYPE_GRAY, 8, false, false, true, false, kPng},
        {"png_gray_1", PNG_COLOR_TYPE_GRAY, 1, false, false, false, false, kPng | Capacity(2)},
        {"png_gray_2_transparent", PNG_COLOR_TYPE_GRAY, 2, false, true, false, false, kPng},
        {"png_gray_4_interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false, false, false, kPng},
        {"png_gray_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, false, false, kPng},
        {"png_palette_8", PNG_COLOR_TYPE_PALETTE, 8, false, false, false, false,
         kPng | kPipe | PipePieces(2)},
        {"png_palette_2_transparent", PNG_COLOR_TYPE_PALETTE, 2, false, true, false, false,
         kPng},
        {"png_palette_4_interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true, false, false, kPng},
        {"png_rgb_16_bits", PNG_COLOR_TYPE_RGB, 16, false, false, false, false, kPng},
    };
    for (const PngForm& form : forms) {
        Write(seeds, form.name, form.selector, Png(form, 13, 9));
    }
    // Exif data larger than a JPEG marker holds (its orientation goes alone),
    // after the pixels, read as libpng reads and by the look-ahead, and from
    // a pipe.
    Bytes large = kExif;
    large.resize(70000);
    for (std::size_t i = kExif.size(); i < large.size(); ++i) {
        large[i] = Pattern(i);
    }
    const PngForm after = {"", PNG_COLOR_TYPE_RGB, 8, false, false, false, true, kPng};
    Write(seeds, "png_rgb_large_exif_after", kPng, Png(after, 13, 9, large));
    Write(seeds, "png_rgb_large_exif_after_first", kPng | kMetadataFirst,
          Png(after, 13, 9, large));
    Write(seeds, "png_rgb_large_exif_after_piped", kPng | kPipe | PipePieces(3),
          Png(after, 13, 9, large));
    // An eXIf chunk before the pixels that holds no TIFF data (43 where 42
    // belongs), and Exif data after them: the first chunk is the file's,
    // with the look-ahead too, which must not take the later one.
    Bytes damaged = kExif;
    damaged[3] = 43;
    const PngForm both = {"", PNG_COLOR_TYPE_RGB, 8, false, false, true, true, kPng};
    Write(seeds, "png_rgb_damaged_exif_then_exif_after", kPng, Png(both, 13, 9, damaged, kExif));
}
#endif

#if MIRROWEN_FUZZ_JPEG
struct JpegForm {
    const char* name;
    J_COLOR_SPACE space;
    int components;
    bool subsampled;
    bool progressive;
    bool arithmetic;
    bool markers;  // JFIF density, Exif, ICC and another application marker
    int selector;
};

Bytes Jpeg(const JpegForm& form, JDIMENSION width, JDIMENSION height) {
    jpeg_compress_struct info = {};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = form.components;
    info.in_color_space = form.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (!form.subsampled) {
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    if (form.progressive) {
        jpeg_simple_progression(&info);
    }
    info.arith_code = form.arithmetic ? TRUE : FALSE;
    info.restart_in_rows = form.arithmetic ? 1 : 0;
    if (form.markers) {
        info.density_unit = 1;
        info.X_density = 300;
        info.Y_density = 150;
    }
    jpeg_start_compress(&info, TRUE);
    if (form.markers) {
        Bytes exif = {'E', 'x', 'i', 'f', 0, 0};
        exif.insert(exif.end(), kExif.begin(), kExif.end());
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
        const Bytes profile = IccProfile(form.components == 1 ? "GRAY" : "RGB ");
        jpeg_write_icc_profile(&info, profile.data(), static_cast<unsigned>(profile.size()));
        const char text[] = "http://ns.adobe.com/xap/1.0/\0<x/>";
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(text),
                          sizeof text - 1);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * form.components;
    std::vector<JSAMPLE> row(rowBytes);
    while (info.next_scanline < height) {
        for (std::size_t i = 0; i < rowBytes; ++i) {
            row[i] = Pattern(info.next_scanline * 3 + i / 5);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void JpegSeeds(SeedWriter& seeds) {
    const JpegForm forms[] = {
        {"jpeg_rgb", JCS_RGB, 3, false, false, false, false, kJpeg},
        {"jpeg_rgb_subsampled_markers", JCS_RGB, 3, true, false, false, true,
         kJpeg | Capacity(2)},
        {"jpeg_rgb_progressive", JCS_RGB, 3, true, true, false, false, kJpeg},
        {"jpeg_rgb_arithmetic", JCS_RGB, 3, false, false, true, false, kJpeg | Capacity(1)},
        {"jpeg_gray_markers", JCS_GRAYSCALE, 1, false, false, false, true,
         kJpeg | kPipe | PipePieces(2)},
        {"jpeg_gray_progressive", JCS_GRAYSCALE, 1, false, true, false, false, kJpeg},
        {"jpeg_cmyk", JCS_CMYK, 4, false, false, false, false, kJpeg},
    };
    for (const JpegForm& form : forms) {
        Write(seeds, form.name, form.selector, Jpeg(form, 21, 18));
    }
}
#endif

#if MIRROWEN_FUZZ_TIFF
struct TiffForm {
    const char* name;
    std::uint16_t photometric;
    std::uint16_t samples;
    std::uint16_t extra;  // the kind of one extra sample; EXTRASAMPLE_UNSPECIFIED for none
    std::uint16_t planar;
    std::uint16_t compression;
    bool tiled;
    std::uint16_t bits;
    int pages;
    bool metadata;  // orientation, resolution and an ICC profile
    int selector;
};

constexpr std::uint16_t kNoExtra = 0xFFFF;

void WriteTiffPage(TIFF* tiff, const TiffForm& form, std::uint32_t width, std::uint32_t height) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, form.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, form.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, form.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, form.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, form.compression);
    if (form.extra != kNoExtra) {
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &form.extra);
    }
    const bool jpeg = form.compression == COMPRESSION_JPEG;
    if (jpeg) {
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    std::vector<std::uint16_t> map(3 * 256);
    if (form.photometric == PHOTOMETRIC_PALETTE) {
        for (std::size_t i = 0; i < map.size(); ++i) {
            map[i] = static_cast<std::uint16_t>(Pattern(i) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    const Bytes profile = IccProfile(form.photometric == PHOTOMETRIC_RGB ||
                                             form.photometric == PHOTOMETRIC_YCBCR
                                         ? "RGB "
                                         : "GRAY");
    if (form.metadata) {
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_LEFTBOT);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0f);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()),
                     profile.data());
    }
    const bool planes = form.planar == PLANARCONFIG_SEPARATE;
    const std::size_t perPixel = planes ? 1 : form.samples;
    const std::uint16_t planeCount = planes ? form.samples : 1;
    if (form.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tiff)));
        for (std::uint16_t plane = 0; plane < planeCount; ++plane) {
            for (std::uint32_t y = 0; y < height; y += 16) {
                for (std::uint32_t x = 0; x < width; x += 16) {
                    for (std::size_t i = 0; i < tile.size(); ++i) {
                        tile[i] = Pattern(i + x + 3 * y + plane);
                    }
                    TIFFWriteTile(tiff, tile.data(), x, y, 0, plane);
                }
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, jpeg ? 16 : 3);
        const std::size_t lineBytes = width * perPixel * form.bits / 8;
        std::vector<std::uint8_t> line(lineBytes);
        for (std::uint16_t plane = 0; plane < planeCount; ++plane) {
            for (std::uint32_t y = 0; y < height; ++y) {
                for (std::size_t i = 0; i < lineBytes; ++i) {
                    line[i] = Pattern(y * lineBytes + i + plane);
                }
                TIFFWriteScanline(tiff, line.data(), y, plane);
            }
        }
    }
    TIFFWriteDirectory(tiff);
}

Bytes Tiff(const TiffForm& form, std::uint32_t width, std::uint32_t height) {
    const mirrowen_test::ScratchDirectory dir;
    const std::string path = dir.File("seed.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) {
        throw std::runtime_error(std::string("libtiff cannot write ") + form.name);
    }
    for (int page = 0; page < form.pages; ++page) {
        WriteTiffPage(tiff, form, width, height);
    }
    TIFFClose(tiff);
    return mirrowen_test::ReadBytes(path).value_or(Bytes{});
}

void TiffSeeds(SeedWriter& seeds) {
    const std::uint16_t contig = PLANARCONFIG_CONTIG;
    const std::uint16_t separate = PLANARCONFIG_SEPARATE;
    const TiffForm forms[] = {
        {"tiff_rgb", PHOTOMETRIC_RGB, 3, kNoExtra, contig, COMPRESSION_NONE, false, 8, 1, false,
         kTiff},
        {"tiff_rgb_lzw_metadata", PHOTOMETRIC_RGB, 3, kNoExtra, contig, COMPRESSION_LZW, false,
         8, 1, true, kTiff | Capacity(2)},
        {"tiff_rgba_deflate", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA, contig,
         COMPRESSION_ADOBE_DEFLATE, false, 8, 1, false, kTiff},
        {"tiff_rgba_premultiplied", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_ASSOCALPHA, contig,
         COMPRESSION_PACKBITS, false, 8, 1, false, kTiff | Capacity(1)},
        {"tiff_rgb_planes", PHOTOMETRIC_RGB, 3, kNoExtra, separate, COMPRESSION_NONE, false, 8,
         1, false, kTiff},
        {"tiff_rgba_planes_lzw", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA, separate,
         COMPRESSION_LZW, false, 8, 1, false, kTiff | Capacity(3)},
        {"tiff_rgb_tiles", PHOTOMETRIC_RGB, 3, kNoExtra, contig, COMPRESSION_NONE, true, 8, 1,
         false, kTiff},
        {"tiff_rgb_tiles_planes_deflate", PHOTOMETRIC_RGB, 3, kNoExtra, separate,
         COMPRESSION_ADOBE_DEFLATE, true, 8, 1, false, kTiff | Capacity(1)},
        {"tiff_ycbcr_jpeg", PHOTOMETRIC_YCBCR, 3, kNoExtra, contig, COMPRESSION_JPEG, false, 8,
         1, false, kTiff},
        {"tiff_gray", PHOTOMETRIC_MINISBLACK, 1, kNoExtra, contig, COMPRESSION_NONE, false, 8, 1,
         true, kTiff},
        {"tiff_gray_white_is_zero", PHOTOMETRIC_MINISWHITE, 1, kNoExtra, contig,
         COMPRESSION_LZW, false, 8, 1, false, kTiff},
        {"tiff_gray_alpha_tiles", PHOTOMETRIC_MINISBLACK, 2, EXTRASAMPLE_UNASSALPHA, contig,
         COMPRESSION_PACKBITS, true, 8, 1, false, kTiff},
        {"tiff_palette", PHOTOMETRIC_PALETTE, 1, kNoExtra, contig, COMPRESSION_NONE, false, 8, 1,
         false, kTiff | kMetadataFirst},
        {"tiff_rgb_16_bits", PHOTOMETRIC_RGB, 3, kNoExtra, contig, COMPRESSION_NONE, false, 16,
         1, false, kTiff},
        {"tiff_two_pages", PHOTOMETRIC_RGB, 3, kNoExtra, contig, COMPRESSION_NONE, false, 8, 2,
         false, kTiff},
        {"tiff_cmyk", PHOTOMETRIC_SEPARATED, 4, kNoExtra, contig, COMPRESSION_NONE, false, 8, 1,
         false, kTiff},
    };
    for (const TiffForm& form : forms) {
        Write(seeds, form.name, form.selector, Tiff(form, 19, 17));
    }
}
#endif

}  // namespace

void ImageCodecSeeds(SeedWriter& seeds) {
    BitmapSeeds(seeds);
#if MIRROWEN_FUZZ_PNG
    PngSeeds(seeds);
#endif
#if MIRROWEN_FUZZ_JPEG
    JpegSeeds(seeds);
#endif
#if MIRROWEN_FUZZ_TIFF
    TiffSeeds(seeds);
#endif
}

}  // namespace mirrowen_fuzz
