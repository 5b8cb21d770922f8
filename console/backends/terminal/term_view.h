// The sizes a terminal shows the screen at, below its full 25 rows: which
// text rows a terminal of 20 to 24 rows shows, and the message of one too
// small to show the screen at all. Blank rows at the top or the bottom are
// left out first (most screens leave one); where that is not enough, the
// view follows the cursor's row, and Ctrl-] with Up or Down scrolls it. A
// graphics screen drawn in cells is fitted first, losing only rows that
// hold no characters.
#pragma once

#include "term_screen.h"

#include <console_backend>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console::term {

// The text rows of a frame that show nothing: in text modes blank
// characters on one background, in graphics modes eight pixel rows of one
// colour.
std::array<bool, 25> blank_rows(const Frame& frame);

struct RowsShown {
    int top = 0;         // the first text row shown, from 0
    bool above = false;  // rows with something in them out of sight above
    bool below = false;  // and below
};

class Viewport {
public:
    // The rows of a frame shown in `rows` terminal rows (1 to 25), one text
    // row each.
    RowsShown place(const Frame& frame, int rows);
    // One row up (-1) or down (+1) by hand; the view stays there until the
    // cursor's row changes.
    void scroll(int by);

private:
    int top_ = 0;
    int cursor_row_ = -1;          // at the last place
    std::optional<int> scrolled_;  // the top chosen by hand
    int scrolled_cursor_ = -1;     // the cursor's row when it was chosen
};

// A graphics screen composed in 25 terminal rows, one a text row, fitted
// into `rows`: blank rows go first (the top and bottom ones before the
// others), then rows that repeat the one above, then two neighbouring rows
// without characters become one (lines going on as lines, blocks keeping
// what is not the background, in the characters of `glyphs`). Rows with characters stay, and so does the row `keep` (the
// cursor's; -1: none). row_of: where each of the 25 rows went (-1: left
// out). Nothing when the rows with characters alone are too many.
struct Fitted {
    Grid grid;
    std::array<int, 25> row_of{};
};
std::optional<Fitted> fit_rows(const Grid& all, int rows, int keep = -1, Glyphs glyphs = Glyphs::unicode);

// A text in lines of at most `width` characters, broken at spaces (a word
// longer than a line is cut).
std::vector<std::string> wrap(std::string_view text, int width);

// What a terminal too small to show the screen says.
std::string too_small_message(int term_w, int term_h, int need_w, int need_h);

}  // namespace console::term
