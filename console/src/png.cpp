// The PNG writer of the native builds, on libpng.
#include "core.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace console {

// Returns true only once the file has been closed without error. Frame pixels are colour numbers,
// turned into RGB one row at a time.
bool write_png(const std::string& path, const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return false;
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    // Built before setjmp, so that a jump back from libpng does not skip its construction and the
    // early return still frees it.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width) * 3);
    // libpng reports errors by jumping back here with a non-zero result, so this must come before
    // the calls that write.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // The mask keeps the table index within 0 to 15.
            const std::uint32_t c = cga_rgb[frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 15];
            rgb[static_cast<std::size_t>(x) * 3 + 0] = static_cast<std::uint8_t>(c >> 16);
            rgb[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
            rgb[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(c);
        }
        png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show up only here.
    return std::fclose(fp) == 0;
}

}  // namespace console
