// The display as terminal cells, and the bytes that bring a terminal from
// one picture of cells to the next. Pure functions.
#pragma once

#include "term_glyphs.h"

#include <console_backend>

#include <cstdint>
#include <string>
#include <vector>

namespace console::term {

// ansi8: the 8 colours, the bright foregrounds as bold and the bright
// backgrounds as their dark ones (the Linux console).
enum class ColourDepth { ansi8, ansi16, ansi256, truecolor };

// The colour depth a terminal says it has: 8 on the Linux console (TERM
// linux), else 24-bit when COLORTERM is "truecolor" or "24bit" (no other
// value is trusted), 256 when TERM names a 256-colour terminal, else 16.
ColourDepth colour_depth(std::string_view colorterm, std::string_view term);

// The nearest colour of the xterm 256-colour palette (16-255) to an RGB value.
int nearest_256(std::uint32_t rgb);

// The ANSI colour (0-7, 8-15 bright) of a CGA colour.
int ansi16(int cga);

// One terminal cell: a character and CGA colours 0-15.
struct Cell {
    char32_t ch = U' ';
    std::uint8_t fg = 7, bg = 0;
    bool underline = false;
    bool operator==(const Cell&) const = default;
};

struct Grid {
    int w = 0, h = 0;
    std::vector<Cell> cells;  // row after row
    Grid() = default;
    Grid(int width, int height, Cell fill = {})
        : w(width), h(height), cells(static_cast<std::size_t>(width * height), fill) {}
    Cell& at(int x, int y) { return cells[static_cast<std::size_t>(y * w + x)]; }
    const Cell& at(int x, int y) const { return cells[static_cast<std::size_t>(y * w + x)]; }
    bool operator==(const Grid&) const = default;
};

// Where the display goes in a terminal of term_w x term_h cells: each of the
// mode's text cells becomes cell_w x cell_h terminal cells, the whole
// picture centred. In text modes a cell is one terminal cell (two across in
// 40 columns where the terminal is 80 wide); graphics modes are scaled up to
// fit, keeping their shape. A terminal of 20 to 24 rows shows that many of
// the 25 text rows, from row `top` (see term_view.h).
struct Layout {
    bool fits = false;
    int cell_w = 1, cell_h = 1;
    int x = 0, y = 0;              // top-left terminal cell of the picture (from 0)
    int need_w = 80, need_h = 20;  // the smallest terminal that shows the mode
    int top = 0, rows = 25;        // the text rows shown: the first, how many
    bool operator==(const Layout&) const = default;
};
// The fewest terminal rows that show a screen (part of it, the rest in reach by scrolling).
inline constexpr int least_rows = 20;
// max_scale: at most this many terminal rows a text row (1, 2 or 4).
Layout layout_for(const Frame& frame, int term_w, int term_h, int max_scale = 4);

// The terminal's whole screen for a frame: the picture where the layout puts
// it, the border colour around it. Text cells show their character; in the
// graphics modes the text the screen-text finder reads shows as characters,
// the rest of the picture as thin lines in box drawing and other drawings
// in blocks (term_glyphs), in the characters `glyphs` says the font has.
Grid compose(const Frame& frame, const Layout& layout, int term_w, int term_h, Glyphs glyphs = Glyphs::unicode);

// The terminal cursor for a frame: where it goes and its shape, or hidden.
struct CursorState {
    bool shown = false;
    int x = 0, y = 0;    // terminal cell, from 0
    bool block = false;  // a block, else an underline
    bool operator==(const CursorState&) const = default;
};
CursorState cursor_for(const Frame& frame, const Layout& layout);

// The SGR state a terminal is left in by the bytes written so far.
struct Pen {
    int fg = -1, bg = -1;  // CGA colours; -1: unknown
    bool underline = false;
};

// How a terminal is told the cursor's shape: the usual sequence (DECSCUSR),
// or the Linux console's own.
enum class CursorShapes { usual, linux_console };

// The bytes that turn `shown` into `next` on the terminal, writing only the
// cells that differ (every cell when shown is empty or of another size), and
// then place or hide the cursor. pen is the terminal's SGR state before and
// after. Cursor positions are absolute, so nothing depends on where the
// terminal's cursor was.
std::string update(const Grid& shown, const Grid& next, ColourDepth depth, Pen& pen, const CursorState& cursor_before,
                   const CursorState& cursor, CursorShapes shapes = CursorShapes::usual);

// The SGR parameters that select a CGA colour as foreground or background.
std::string colour_sgr(int cga, bool background, ColourDepth depth);

}  // namespace console::term
