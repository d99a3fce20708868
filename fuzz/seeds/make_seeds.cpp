// SPDX-License-Identifier: MIT
// Writes the seed corpus of every fuzz target: make_seeds DIR creates
// DIR/<target>/<seed> for each target. The seeds are small, valid or nearly
// valid inputs that show the fuzzer each input's structure.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "convert/kernels/pixel_kernels.h"
#include "reg_text.h"
#include "seed_writer.h"
#include "settings/settings_keys.h"
#include "test_bitmap.h"

namespace {

using mirrowen_fuzz::Bytes;
using mirrowen_fuzz::SeedWriter;

void PutInt32(Bytes* out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) {
        out->push_back(static_cast<std::uint8_t>(u >> shift));
    }
}

void PutDouble(Bytes* out, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int shift = 0; shift < 64; shift += 8) {
        out->push_back(static_cast<std::uint8_t>(bits >> shift));
    }
}

// A BmpBufferConvert record: the fields, the flag byte and the pixel bytes.
Bytes Record(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, std::int32_t cct,
             double red, double green, double blue, std::uint8_t flags, const Bytes& pixels) {
    Bytes out;
    PutInt32(&out, width);
    PutInt32(&out, height);
    PutInt32(&out, bitsPerPixel);
    PutInt32(&out, cct);
    PutDouble(&out, red);
    PutDouble(&out, green);
    PutDouble(&out, blue);
    out.push_back(flags);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

void BufferConvertSeeds(SeedWriter& seeds) {
    const std::string t = "buffer_convert";
    const Bytes pixel = {200, 100, 255};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    seeds.Write(t, "one_pixel", Record(1, 1, 24, 0, 1, 1, 1, 0, pixel));
    seeds.Write(t, "width5_two_rows", Record(5, 2, 24, 5000, 0.5, 0.8, 0.25, 0, pixel));
    seeds.Write(t, "depth32", Record(2, 2, 32, 6500, 0.9, 0.95, 1, 0, pixel));
    seeds.Write(t, "zero_red_empty_width", Record(0, 3, 24, 1, 0, 0.3, 0.3, 0, pixel));
    seeds.Write(t, "negative_height", Record(1, -1, 24, 5000, 0.5, 1, 1, 0, pixel));
    seeds.Write(t, "depth8", Record(1, 1, 8, 0, 0.5, 0.5, 0.5, 0, pixel));
    seeds.Write(t, "row_bits_overflow", Record(100000000, 1, 24, 0, 1, 1, 1, 0, pixel));
    seeds.Write(t, "nan_and_large_factors", Record(4, 3, 24, -20000, nan, 2, -1, 0, pixel));
    seeds.Write(t, "null_pixels", Record(2, 2, 24, 0, 1, 1, 1, 1, pixel));
    seeds.Write(t, "null_factors", Record(2, 2, 24, 5000, 1, 1, 1, 2, pixel));
    seeds.Write(t, "null_image", Record(2, 2, 24, 5000, 1, 1, 1, 4, pixel));
    // Each kernel of the name table (flag bits 3-5), on rows long enough for
    // whole vectors, with corrected values, and also with a kept channel.
    std::uint8_t index = 1;
    for (const mirrowen::PixelKernelEntry& entry : mirrowen::kPixelKernelNames) {
        const std::uint8_t flags = static_cast<std::uint8_t>(index++ << 3);
        const std::string name = entry.name;
        seeds.Write(t, name + "_kernel", Record(37, 3, 24, 5000, 0.7, 0.58, 0.35, flags, pixel));
        seeds.Write(t, name + "_kernel_kept", Record(37, 3, 24, 0, 0.7, 0.58, 1, flags, pixel));
    }
    seeds.Write(t, "large_image", Record(400, 300, 24, 6500, 0.9, 0.95, 1, 0, pixel));
}

// A 24-bit bitmap with the standard 54-byte header and patterned rows.
Bytes Bitmap(std::int32_t width, std::int32_t height) {
    return mirrowen_test::Bitmap(width, height);
}

// A bitmap of another header form, depth or compression.
Bytes FormBitmap(std::int32_t width, std::int32_t height, std::uint32_t headerSize,
                 std::uint16_t bitsPerPixel = 24, std::uint32_t compression = 0,
                 std::uint32_t tableBytes = 0, std::uint32_t profileBytes = 0) {
    mirrowen_test::BitmapForm form;
    form.headerSize = headerSize;
    form.bitsPerPixel = bitsPerPixel;
    form.compression = compression;
    form.tableBytes = tableBytes;
    form.profileBytes = profileBytes;
    form.profileGap = profileBytes > 0 ? 3 : 0;
    return mirrowen_test::Bitmap(width, height, form);
}

void PathConvertSeeds(SeedWriter& seeds) {
    const std::string t = "path_convert";
    seeds.Write(t, "4x2", Bitmap(4, 2));
    seeds.Write(t, "5x3_padded", Bitmap(5, 3));
    seeds.Write(t, "1x1", Bitmap(1, 1));
    seeds.Write(t, "0x3", Bitmap(0, 3));
    seeds.Write(t, "3x0", Bitmap(3, 0));
    Bytes trailing = Bitmap(2, 2);
    trailing.insert(trailing.end(), 7, 0xEE);
    seeds.Write(t, "2x2_trailing", trailing);
    // Padding after the rows that the file's size counts, and a size past the end.
    const Bytes padded = mirrowen_test::Padded(Bitmap(5, 3), 2);
    seeds.Write(t, "5x3_counted_padding", padded);
    seeds.Write(t, "5x3_size_past_the_end", mirrowen_test::CutTo(padded, padded.size() - 1));
    Bytes cut = Bitmap(4, 2);
    cut.resize(cut.size() - 5);
    seeds.Write(t, "4x2_cut", cut);
    seeds.Write(t, "top_down", Bitmap(2, -2));
    seeds.Write(t, "header_only_wide", Bitmap(100000, 0));
    Bytes tiny = Bitmap(1, 1);
    tiny.resize(25);
    seeds.Write(t, "25_bytes", tiny);
    // The header forms that tools write, converted and refused.
    seeds.Write(t, "v5_5x3", FormBitmap(5, 3, 124));
    seeds.Write(t, "v5_profile_after_rows", FormBitmap(5, 3, 124, 24, 0, 0, 24));
    seeds.Write(t, "v4_table", FormBitmap(3, 2, 108, 24, 0, 12));
    seeds.Write(t, "header_52", FormBitmap(2, 2, 52));
    seeds.Write(t, "header_56", FormBitmap(2, 2, 56));
    seeds.Write(t, "v5_32_bits_bitfields", FormBitmap(3, 2, 124, 32, 3));
    seeds.Write(t, "8_bits_palette", FormBitmap(4, 2, 40, 8, 0, 1024));
    seeds.Write(t, "rle8", FormBitmap(4, 2, 40, 8, 1, 1024));
    seeds.Write(t, "os2_12", FormBitmap(4, 2, 12));
    Bytes unmarked = FormBitmap(4, 2, 124, 32, 3);
    unmarked[0] = 'X';
    seeds.Write(t, "unmarked", unmarked);
}

// The settings files as the library finds them, with the settings' names
// from their header.
using mirrowen::Hive;
using mirrowen_test::DwordLine;
using mirrowen_test::Section;
using mirrowen_test::TextLine;

const std::string kUserReg =
    "Windows Registry Editor Version 5.00\r\n\r\n; 0 off, 1 automatic, 2 manual\r\n" +
    Section(Hive::kCurrentUser) + "\r\n" + DwordLine(mirrowen::kModeValue, 1) + "\r\n" +
    DwordLine(mirrowen::kManualCctValue, 5000) + "\r\n";

const std::string kSystemReg =
    "Windows Registry Editor Version 5.00\n\n" + Section(Hive::kLocalMachine) + "\n" +
    DwordLine(mirrowen::kSensorCctValue, 6500) + "\n" + TextLine(mirrowen::kRedFactorValue, "0.9") +
    "\n" + TextLine(mirrowen::kGreenFactorValue, "0.95") + "\n" +
    TextLine(mirrowen::kBlueFactorValue, "1") + "\n";

const std::string kEveryForm =
    "\xEF\xBB\xBF"
    "REGEDIT4\n"
    "[-HKEY_CURRENT_USER\\SOFTWARE\\Gone]\n" +
    Section(Hive::kCurrentUser) +
    "\n"
    "@=\"default \\\"quoted\\\" \\\\ text\"\n"
    "\"Binary\"=hex:01,02,ff\n"
    "\"Qword\"=hex(b):00,01,02,03,04,05,06,07\n"
    "\"Expand\"=hex(2):25,00,48,00,4f,00,\\\n"
    "  4d,00,45,00,25,00,00,00\n"
    "\"Empty\"=hex:\n"
    "\"Twice\"=dword:00000001\n"
    "\"Twice\"=dword:00000002\n" +
    Section(Hive::kLocalMachine) + "\n" +
    TextLine(mirrowen::kRedFactorValue, "0,9 \xC3\xA9\xF0\x9F\x98\x80") + "\n";

void RegFileSeeds(SeedWriter& seeds) {
    const std::string t = "reg_file";
    seeds.WriteText(t, "user", kUserReg);
    seeds.WriteText(t, "system", kSystemReg);
    seeds.WriteText(t, "every_form", kEveryForm);
    seeds.WriteText(t, "system_utf16", mirrowen_test::Utf16File(kSystemReg));
    seeds.WriteText(t, "no_header", "[HKEY_CURRENT_USER\\SOFTWARE]\n\"a\"=dword:1\n");
    seeds.WriteText(t, "cut_hex_list", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\\n");
}

void FactorTextSeeds(SeedWriter& seeds) {
    const std::string t = "factor_text";
    const char* texts[] = {"0.9",  " 0.75 ", "1.5",   "-0.2",  "0,9",   "2 words", "",
                           "abc",  "1e-3",  "1e999", "0x1p-2", "nan",  "inf",     "+.5",
                           "1.000.000", "\t\n0.5"};
    int n = 0;
    for (const char* text : texts) {
        const std::string ascii(text);
        seeds.Write(t, "text" + std::to_string(n++),
                    mirrowen_test::Utf16Bytes(std::u16string(ascii.begin(), ascii.end())));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    try {
        SeedWriter seeds(argv[1]);
        BufferConvertSeeds(seeds);
        PathConvertSeeds(seeds);
        RegFileSeeds(seeds);
        FactorTextSeeds(seeds);
        mirrowen_fuzz::ImageCodecSeeds(seeds);
#if MIRROWEN_FUZZ_RASTER
        mirrowen_fuzz::RasterPassSeeds(seeds);
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
