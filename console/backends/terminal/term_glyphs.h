// The character a terminal cell shows for the pixels it covers when they
// are one colour on another: thin axis-aligned lines (one or two pixels
// wide) as box-drawing characters, anything else as block elements.
// Pure functions.
#pragma once

#include <array>
#include <cstdint>

namespace console::term {

// What the terminal's font is trusted to hold: the usual fonts' box
// drawing (light and heavy, with half lines) and quadrants; or the Linux
// console's (code page 437: light and double lines, half blocks).
enum class Glyphs { unicode, console_font };

// The pixels a terminal cell covers, w x h (each 1 to 8): rows top down,
// bit x set where pixel x (from the left) is of the drawing's colour.
struct Shape {
    int w = 0, h = 0;
    std::array<std::uint8_t, 8> rows{};
    bool at(int x, int y) const { return (rows[static_cast<std::size_t>(y)] >> x) & 1; }
};

// The pixels of the drawing's colour just outside a cell: the row above
// and the row below (bit x), the columns left and right (bit y).
struct Outside {
    std::uint8_t above = 0, below = 0, left = 0, right = 0;
};

// The box-drawing character of a shape that is lines, or 0: at most one
// horizontal and one vertical band, each one or two pixels thick and
// thinner than the cell, from the cell's edges where the line goes on
// beyond them (`outside`) to where the bands meet, or alone from an edge
// (a half line). Two pixels thick: heavy lines (double on the console's
// font, whose half lines are whole ones).
char32_t line_glyph(const Shape& s, const Outside& outside, Glyphs glyphs);

// The block element that shows a shape: a quadrant is lit where its part
// of the cell holds even one pixel (half blocks, top and bottom or left
// and right, on the console's font and in cells one pixel wide). A blank
// for no pixel.
char32_t block_glyph(const Shape& s, Glyphs glyphs);

// A box-drawing character's arms (up 1, down 2, left 4, right 8) and
// whether it is heavy or double; arms 0 for any other character.
struct LineParts {
    int arms = 0;
    bool thick = false;
};
LineParts line_parts(char32_t ch);
// The box-drawing character of arms (1-15) in the font's characters.
char32_t line_char(int arms, bool thick, Glyphs glyphs);

// A block element's lit quarters (top-left 1, top-right 2, bottom-left 4,
// bottom-right 8; a blank 0), or -1 for any other character.
int block_quarters(char32_t ch);
// The block element of lit quarters in the font's characters.
char32_t block_char(int quarters, Glyphs glyphs);

}  // namespace console::term
