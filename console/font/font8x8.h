// The 8x8 font of the 256 character codes, as drawn in cp437_8x8.txt.
#pragma once

#include <array>
#include <cstdint>

namespace console {

// One byte a pixel row, row 0 first; bit 7 is the leftmost pixel.
extern const std::array<std::array<std::uint8_t, 8>, 256> font8x8;

// The lowest code drawn with these eight pixel rows (row 0 in the top byte),
// 32 for a blank cell, -1 when no character has them.
int glyph_for_rows(std::uint64_t rows);

}  // namespace console
