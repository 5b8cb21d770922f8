/*
 * Turns palette or RGB pixels into PNG bytes in memory, and writes finished bytes to a path. Both
 * encode_png overloads check their picture first and hand a row-filling function to one shared
 * template, which drives libpng row by row. The libpng callbacks share a Writing record: output is
 * appended through it, and an error leaves its message there before jumping back into the
 * template. Failures are reported as a non-empty string, with out left empty by the encoders.
 */
#include "png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zorblatt {

namespace {

// One record serves as both the io pointer and the error pointer of libpng, so it must outlive the
// write struct.
struct Writing {
    std::vector<std::uint8_t>* out;
    std::string error;  // libpng's own message when it gave up
};

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* w = static_cast<Writing*>(png_get_io_ptr(png));
    w->out->insert(w->out->end(), data, data + length);
}

// Needed although empty: given a null flush function, libpng falls back to its own, which treats
// the io pointer as a FILE.
void no_flush(png_structp) {}

// libpng requires that this handler does not return. The message is copied first, then the jump
// lands at the setjmp in encode.
void on_error(png_structp png, png_const_charp message) {
    static_cast<Writing*>(png_get_error_ptr(png))->error = message ? message : "libpng failed";
    png_longjmp(png, 1);
}

// Replaces libpng's default, which prints warnings to standard error.
void on_warning(png_structp, png_const_charp) {}

// Runs before pixels are indexed or a width is divided by. Sides of 1 to 65536 pass.
std::string size_problem(int width, int height, std::size_t pixels) {
    // libpng's own limit is 2^31 - 1 a side; a picture here is far smaller.
    if (width <= 0 || height <= 0 || width > 1 << 16 || height > 1 << 16)
        return "no picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels can be written";
    // Multiplied as size_t, because the largest sides allowed would overflow an int.
    if (pixels != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return std::to_string(pixels) + " pixels given for a picture of " + std::to_string(width) + " x " +
               std::to_string(height);
    return {};
}

// Encodes row by row: fill(y, row) makes row y as libpng takes it.
template <typename Fill>
std::string encode(int width, int height, int bits, int colour_type, std::span<const std::uint32_t> palette,
                   std::size_t row_bytes, PngPacking packing, std::vector<std::uint8_t>& out, Fill fill) {
    out.clear();
    Writing w{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return "out of memory for the PNG";
    }
    std::vector<png_byte> row(row_bytes);
    // 256 entries suffice because the palette overload admits at most 2^bits colours, with bits no
    // more than 8.
    png_color colours[256];
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                      static_cast<png_byte>(palette[i])};
    // Every libpng error from here on returns to this point with a non-zero value. Bytes may
    // already have been appended by then, so out is cleared. The row buffer is built above, so the
    // jump skips no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return "libpng: " + w.error;
    }
    png_set_write_fn(png, &w, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits, colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // An empty palette means an RGB picture, which gets no PLTE chunk.
    if (!palette.empty()) png_set_PLTE(png, info, colours, static_cast<int>(palette.size()));
    if (packing == PngPacking::fast) {
        // Palette pictures gain nothing from the row filters; the fastest
        // level still packs a screen to a few kilobytes.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, Z_BEST_SPEED);
    }
    png_write_info(png, info);
    if (bits < 8) png_set_packing(png);  // rows of one byte a pixel, packed by libpng
    for (int y = 0; y < height; ++y) {
        fill(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace

std::string encode_png(const PalettePicture& p, std::vector<std::uint8_t>& out, PngPacking packing) {
    out.clear();
    if (auto problem = size_problem(p.width, p.height, p.pixels.size()); !problem.empty()) return problem;
    if (p.bits != 1 && p.bits != 2 && p.bits != 4 && p.bits != 8)
        return std::to_string(p.bits) + " bits a pixel: a palette picture takes 1, 2, 4 or 8";
    // With 2 bits, for example, 1 to 4 colours pass.
    if (p.palette.empty() || p.palette.size() > (std::size_t{1} << p.bits))
        return "a palette of " + std::to_string(p.palette.size()) + " colours in " + std::to_string(p.bits) +
               " bits a pixel";
    // The index becomes a position for the message: in a picture 320 wide, pixel 325 is (5, 1).
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        if (p.pixels[i] >= p.palette.size())
            return "the pixel at (" + std::to_string(i % static_cast<std::size_t>(p.width)) + ", " +
                   std::to_string(i / static_cast<std::size_t>(p.width)) + ") is colour " +
                   std::to_string(p.pixels[i]) + " of a palette of " + std::to_string(p.palette.size());
    const auto w = static_cast<std::size_t>(p.width);
    return encode(p.width, p.height, p.bits, PNG_COLOR_TYPE_PALETTE, p.palette, w, packing, out,
                  [&](int y, png_byte* row) { std::memcpy(row, &p.pixels[static_cast<std::size_t>(y) * w], w); });
}

std::string encode_png(const RgbPicture& p, std::vector<std::uint8_t>& out, PngPacking packing) {
    out.clear();
    if (auto problem = size_problem(p.width, p.height, p.pixels.size()); !problem.empty()) return problem;
    const auto w = static_cast<std::size_t>(p.width);
    return encode(p.width, p.height, 8, PNG_COLOR_TYPE_RGB, {}, w * 3, packing, out, [&](int y, png_byte* row) {
        const std::uint32_t* src = &p.pixels[static_cast<std::size_t>(y) * w];
        for (std::size_t x = 0; x < w; ++x) {
            // The cast keeps the low 8 bits, so 0x123456 becomes the bytes 0x12, 0x34, 0x56.
            row[x * 3] = static_cast<png_byte>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(src[x]);
        }
    });
}

std::string write_bytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::strerror(errno);
    const bool all = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved now because fclose may change errno.
    const int write_errno = errno;
    // Buffered bytes may reach the disk only at fclose, so its result counts too. An earlier write
    // error takes precedence in the message.
    if (std::fclose(f) != 0 || !all) return std::strerror(all ? errno : write_errno);
    return {};
}

}  // namespace zorblatt
