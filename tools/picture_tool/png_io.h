// Indexed PNG files for the picture tool, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorpic {

// A picture as palette indices, one byte a pixel, row after row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

struct ReadResult {
    Image image;
    std::string error;  // empty when the file was read
};

// Reads an indexed (palette) PNG whose pixels all use indices 0-3. Any other
// image is refused with a message saying why.
ReadResult read_indexed_png(const std::string& path);

// Writes a 2-bit indexed PNG in the menu program's four colours (black,
// light cyan, light red, white). Returns an error message, empty on success.
std::string write_indexed_png(const std::string& path, const Image& image);

}  // namespace zorpic
