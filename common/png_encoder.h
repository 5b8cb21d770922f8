// The one PNG encoder of the collection, on libpng: palette and RGB
// pictures into PNG bytes, with the reason when they cannot be made. The
// programs' dumps, the window's captures and the build's tools all use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorblatt {

// How hard the bytes are packed: the dumps (a run may write thousands)
// want speed, the rest a small file.
enum class PngPacking { small, fast };

// Each pixel an index into palette (colours 0xRRGGBB), row by row, stored
// in `bits` bits a pixel: 1, 2, 4 or 8, as many as the palette needs.
struct PalettePicture {
    int width = 0, height = 0;
    std::span<const std::uint8_t> pixels;
    std::span<const std::uint32_t> palette;
    int bits = 8;
};

// Pixels 0xRRGGBB, row by row.
struct RgbPicture {
    int width = 0, height = 0;
    std::span<const std::uint32_t> pixels;
};

// The PNG's bytes in out: "" or the reason there are none (out then empty).
std::string encode_png(const PalettePicture& picture, std::vector<std::uint8_t>& out,
                       PngPacking packing = PngPacking::small);
std::string encode_png(const RgbPicture& picture, std::vector<std::uint8_t>& out,
                       PngPacking packing = PngPacking::small);

// The bytes as the file path (made, or emptied first), for the build's
// tools: "" or the reason they are not all there.
std::string write_bytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace zorblatt
