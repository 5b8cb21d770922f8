/*
 * Moves pictures between PNG files and the Image struct, using libpng directly for reading and an
 * encoder helper for writing. The reader checks the signature, lets libpng deliver one palette
 * index a byte, and then refuses indices above 3. Errors inside libpng do not come back as return
 * values: the handler stores the text in the sink and jumps to the setjmp point, which releases
 * everything and fills in the error. Both directions report failure as a non-empty string that
 * starts with the path.
 */
#include "png_io.h"

#include <png.h>
#include <png_encoder.h>

#include <csetjmp>
#include <cstdio>

namespace zorpic {

namespace {

struct ErrorSink {
    std::string message;
};

void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    sink->message = message ? message : "libpng error";
    // libpng does not allow an error handler to return, so control leaves here by a jump to the
    // setjmp in read_indexed_png. The message has to be stored before that.
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The largest picture the tool takes: a full strip is 2000 rows.
constexpr png_uint_32 most_pixels_per_side = 4096;

}  // namespace

ReadResult read_indexed_png(const std::string& path) {
    ReadResult r;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        r.error = path + ": cannot open the file";
        return r;
    }
    unsigned char signature[8];
    if (std::fread(signature, 1, sizeof signature, fp) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(fp);
        r.error = path + ": not a PNG file";
        return r;
    }
    ErrorSink sink;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(fp);
        r.error = path + ": out of memory";
        return r;
    }
    std::vector<png_bytep> rows;
    // setjmp returns 0 on the first pass and 1 when on_error jumps back, so this branch runs for a
    // libpng error in the calls below it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(fp);
        r.image = {};
        r.error = path + ": " + sink.message;
        return r;
    }
    png_init_io(png, fp);
    // The signature check has already taken 8 bytes from the file, so libpng must be told not to
    // expect them again.
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, most_pixels_per_side, most_pixels_per_side);
    png_read_info(png, info);
    const int colour_type = png_get_color_type(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (colour_type != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(fp);
        r.error =
            path + ": not an indexed (palette) PNG; save it with a palette whose entries 0-3 are the four colours";
        return r;
    }
    // Depths of 1, 2 and 4 bits hold several pixels in a byte. Unpacking them makes a row exactly
    // width bytes long, which the row pointers below depend on.
    if (bit_depth < 8) png_set_packing(png);
    png_read_update_info(png, info);
    r.image.width = static_cast<int>(width);
    r.image.height = static_cast<int>(height);
    r.image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = r.image.pixels.data() + static_cast<std::size_t>(y) * width;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);

    for (std::size_t i = 0; i < r.image.pixels.size(); ++i) {
        // Pixels lie row after row, so the index gives the place: at width 320, i = 325 is pixel
        // (5, 1). The scan stops at the first bad pixel.
        if (r.image.pixels[i] > 3) {
            r.error = path + ": pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
                      ") uses palette index " + std::to_string(r.image.pixels[i]) +
                      "; only indices 0-3 (the four colours) are allowed";
            r.image = {};
            return r;
        }
    }
    return r;
}

std::string write_indexed_png(const std::string& path, const Image& image) {
    // The menu program's palette.
    constexpr std::uint32_t palette[4] = {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF};
    std::vector<std::uint8_t> bytes;
    std::string problem =
        zorblatt::encode_png(zorblatt::PalettePicture{image.width, image.height, image.pixels, palette, 2}, bytes);
    if (problem.empty()) problem = zorblatt::write_bytes(path, bytes);
    return problem.empty() ? "" : path + ": " + problem;
}

}  // namespace zorpic
