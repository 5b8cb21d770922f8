// The text a screen shows, found once for every reader of it: the terminal's
// cells, the page's rows for screen readers, the terminal's line mode.
//
// Text modes give it exactly. In the graphics modes the finder looks for the
// characters of the console's 8x8 font wherever they were drawn: in any two
// colours (a dark character in a light box is read as that character in
// reverse), at any pixel position (a picture's text a few pixels off the text
// grid is placed on the nearest text row), plain, emboldened (each pixel
// doubled to the right) or at twice the size. What no character explains is
// picture, and reported as nothing.
//
//     const console::ScreenText t = console::read_screen(frame);
//     for (int r = 0; r < console::ScreenText::rows; ++r) say(t.row_text(r));
//     if (const int s = t.selected_row(); s >= 0) mark_selected(s);
//
// Pure and SDL-free; costs a few milliseconds for a graphics frame.
#pragma once

#include <console_backend>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace console {

// One character as the screen shows it.
struct FoundChar {
    std::uint8_t code = 32;       // code page 437; 32 for a blank
    std::uint8_t fg = 7, bg = 0;  // CGA colours 0-15: the character's pixels and their ground
    bool reverse = false;         // a darker character on a lighter ground (a box, a bar)
    bool covered = false;         // the second cell of a character drawn twice as wide
    bool operator==(const FoundChar&) const = default;
};

// Characters found side by side in a graphics frame, one size, one pair of
// colours: a word, or words with blanks between.
struct TextRun {
    int x = 0, y = 0;  // top-left pixel of the first character
    int scale = 1;     // 1: the font's 8x8; 2: twice as wide and high
    bool bold = false;
    int row = 0, col = 0;          // the text cell it is placed in (from 0): the first character's
    std::vector<FoundChar> chars;  // blanks between words are code 32
    int width() const { return static_cast<int>(chars.size()) * 8 * scale; }
    int height() const { return 8 * scale; }
};

// A choice the screen marks among others: a bar (text on another ground
// than any other text of the screen) or a pointer (◄ or ► beside it).
struct Mark {
    enum class Kind { bar, pointer };
    Kind kind = Kind::bar;
    int row = 0, col = 0, length = 1;  // text cells, from 0
    bool operator==(const Mark&) const = default;
};

struct ScreenText {
    static constexpr int rows = 25;
    int columns = 80;  // 40 or 80, as the mode's text
    bool graphics = false;
    // rows x columns, row after row. In graphics modes a cell holds the
    // character placed there, else a blank whose colours are the frame's
    // commonest colour.
    std::vector<FoundChar> cells;
    std::vector<TextRun> runs;  // graphics modes: what was found, and where it was drawn
    std::vector<Mark> marks;

    const FoundChar& at(int row, int col) const { return cells[static_cast<std::size_t>(row * columns + col)]; }
    // A row as UTF-8 (code page 437 as Unicode, codes 0, 32 and 255 as a
    // blank), trailing blanks cut, the covered halves of wide characters
    // left out.
    std::string row_text(int row) const;
    // The row of the one choice the screen marks, -1 when it marks none or
    // more than one.
    int selected_row() const;
};

// Called every few pixel rows while a graphics frame is read, where a host
// that must not stay busy for long (the page) may let other work run first.
using ReadPause = std::function<void()>;

// Reads a frame of the display. A frame of another size than the modes'
// (320x200, 640x200, 40 or 80 x 25 cells) gives 25 blank rows. The result
// does not depend on pause.
ScreenText read_screen(const Frame& frame, const ReadPause& pause = {});

}  // namespace console
