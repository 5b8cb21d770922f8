// Draws the 256 glyphs as a 16x16 grid of cells, each pixel three pixels
// wide, cells separated by a grey line: font_sheet OUT.png
#include "font8x8.h"

#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_sheet OUT.png\n");
        return 2;
    }
    constexpr int scale = 3;
    constexpr int pitch = 8 * scale + 1;  // one cell and its grid line
    constexpr int size = 16 * pitch + 1;
    std::vector<png_byte> image(static_cast<std::size_t>(size * size), 96);
    for (int code = 0; code < 256; ++code) {
        const int x0 = (code % 16) * pitch + 1;
        const int y0 = (code / 16) * pitch + 1;
        for (int y = 0; y < 8 * scale; ++y) {
            const auto bits = console::font8x8[static_cast<std::size_t>(code)][static_cast<std::size_t>(y / scale)];
            for (int x = 0; x < 8 * scale; ++x) {
                const bool lit = (bits >> (7 - x / scale)) & 1;
                image[static_cast<std::size_t>((y0 + y) * size + x0 + x)] = lit ? 255 : 0;
            }
        }
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "%s: PNG writing failed\n", argv[1]);
        return 1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, &image[static_cast<std::size_t>(y * size)]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 ? 0 : 1;
}
