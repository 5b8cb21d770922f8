// The PNG writer of the native builds, on libpng: an 8-bit palette PNG of
// the 16 colours, compressed for speed (a run may write thousands of dumps).
#include "core.h"
#include "output_file.h"

#include <png.h>
#include <zlib.h>

#include <vector>

namespace console {

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

}  // namespace

bool encode_png(const Frame& frame, std::vector<std::uint8_t>& out) {
    out.clear();
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(frame.width));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i].red = static_cast<png_byte>(cga_rgb[i] >> 16);
        palette[i].green = static_cast<png_byte>(cga_rgb[i] >> 8);
        palette[i].blue = static_cast<png_byte>(cga_rgb[i]);
    }
    png_set_PLTE(png, info, palette, 16);
    // Palette pictures gain nothing from the row filters; the fastest level
    // still packs a screen to a few kilobytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* src = &frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)];
        for (int x = 0; x < frame.width; ++x) row[static_cast<std::size_t>(x)] = src[x] & 15;
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string write_png(const std::string& path, const Frame& frame) {
    std::vector<std::uint8_t> bytes;
    if (!encode_png(frame, bytes)) return "no picture";
    return write_output(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, {.sync = false});
}

}  // namespace console
