// SPDX-License-Identifier: MIT
// The PNG benchmark's baseline: a file decoded with libpng and encoded again
// with the settings the command's PNG encoder uses (libpng's defaults: 8-bit
// RGB or RGBA, no interlacing, its default filters and compression), a row
// at a time, with the same transforms of gray and palette images.
// Usage: mirrowen_png_tool SOURCE DESTINATION
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The libpng structures of one file each, closed and destroyed on the way out.
struct Files {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    png_structp reader = nullptr;
    png_infop readInfo = nullptr;
    png_structp writer = nullptr;
    png_infop writeInfo = nullptr;
    ~Files() {
        png_destroy_read_struct(&reader, &readInfo, nullptr);
        png_destroy_write_struct(&writer, &writeInfo);
        if (in != nullptr) {
            std::fclose(in);
        }
        if (out != nullptr) {
            std::fclose(out);
        }
    }
};

// Decodes and encodes; a libpng error jumps back here and fails. The frame
// holds no object that a jump would pass over.
bool Recode(Files* f, std::vector<png_byte>* row) {
    if (setjmp(png_jmpbuf(f->reader)) != 0) {
        return false;
    }
    if (setjmp(png_jmpbuf(f->writer)) != 0) {
        return false;
    }
    png_init_io(f->reader, f->in);
    png_read_info(f->reader, f->readInfo);
    const int type = png_get_color_type(f->reader, f->readInfo);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(f->reader);
    }
    png_set_expand(f->reader);
    png_read_update_info(f->reader, f->readInfo);
    const png_uint_32 width = png_get_image_width(f->reader, f->readInfo);
    const png_uint_32 height = png_get_image_height(f->reader, f->readInfo);
    const png_byte channels = png_get_channels(f->reader, f->readInfo);
    png_init_io(f->writer, f->out);
    png_set_IHDR(f->writer, f->writeInfo, width, height, 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(f->writer, f->writeInfo);
    row->resize(static_cast<std::size_t>(width) * channels);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(f->reader, row->data(), nullptr);
        png_write_row(f->writer, row->data());
    }
    png_read_end(f->reader, nullptr);
    png_write_end(f->writer, nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    Files f;
    f.in = std::fopen(argv[1], "rb");
    f.out = std::fopen(argv[2], "wb");
    f.reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    f.writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (f.in == nullptr || f.out == nullptr || f.reader == nullptr || f.writer == nullptr) {
        return 1;
    }
    f.readInfo = png_create_info_struct(f.reader);
    f.writeInfo = png_create_info_struct(f.writer);
    std::vector<png_byte> row;
    if (f.readInfo == nullptr || f.writeInfo == nullptr || !Recode(&f, &row)) {
        return 1;
    }
    return std::fclose(std::exchange(f.out, nullptr)) == 0 ? 0 : 1;
}
