// The 8x8 font of the 256 character codes, as drawn in cp437_8x8.txt.
#pragma once

#include <array>
#include <cstdint>

namespace console {

// One byte a pixel row, row 0 first; bit 7 is the leftmost pixel.
extern const std::array<std::array<std::uint8_t, 8>, 256> font8x8;

}  // namespace console
