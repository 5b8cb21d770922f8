// Draws the glyphs as a grid of 16 cells a line, cells separated by a grey
// line: font_sheet OUT.png [SCALE [FIRST_LINE LINES]]. By default all 16
// lines (codes 0-255), each pixel three pixels wide.
#include "font8x8.h"

#include <png_encoder.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A whole number from lo to hi, or -1.
int number(const char* s, int lo, int hi) {
    // -1 can stand for failure because the ranges asked for start at 0 or 1. An empty string
    // leaves end at s, "3x" leaves a character over, and a number too big for long is clamped by
    // strtol and then fails the range test.
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    return (end != s && *end == '\0' && v >= lo && v <= hi) ? static_cast<int>(v) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int scale = argc > 2 ? number(argv[2], 1, 16) : 3;
    const int first = argc > 3 ? number(argv[3], 0, 15) : 0;
    const int lines = argc > 4 ? number(argv[4], 1, 16 - (first < 0 ? 0 : first)) : 16 - first;
    if (argc != 2 && argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: font_sheet OUT.png [SCALE [FIRST_LINE LINES]]\n");
        return 2;
    }
    if (scale < 0 || first < 0 || lines < 0) {
        std::fprintf(stderr, "font_sheet: SCALE is 1-16, FIRST_LINE 0-15, LINES at most 16 - FIRST_LINE\n");
        return 2;
    }
    const int pitch = 8 * scale + 1;  // one cell and its grid line
    const int width = 16 * pitch + 1;
    const int height = lines * pitch + 1;
    // Three greys: the grid line, an unlit and a lit pixel.
    constexpr std::uint32_t greys[] = {0x606060, 0x000000, 0xFFFFFF};
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width * height), 0);
    for (int code = first * 16; code < (first + lines) * 16; ++code) {
        const int x0 = (code % 16) * pitch + 1;
        const int y0 = (code / 16 - first) * pitch + 1;
        for (int y = 0; y < 8 * scale; ++y) {
            const auto bits = console::font8x8[static_cast<std::size_t>(code)][static_cast<std::size_t>(y / scale)];
            for (int x = 0; x < 8 * scale; ++x) {
                const bool lit = (bits >> (7 - x / scale)) & 1;
                image[static_cast<std::size_t>((y0 + y) * width + x0 + x)] = lit ? 2 : 1;
            }
        }
    }
    std::vector<std::uint8_t> bytes;
    std::string problem = zorblatt::encode_png(zorblatt::PalettePicture{width, height, image, greys, 2}, bytes);
    if (problem.empty()) problem = zorblatt::write_bytes(argv[1], bytes);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: cannot write the sheet: %s\n", argv[1], problem.c_str());
        return 1;
    }
    return 0;
}
