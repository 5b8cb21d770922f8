// The rows a terminal of fewer than 25 rows shows, and the too-small message.
#include "frames.h"
#include "term_view.h"

#include <gtest/gtest.h>

namespace console::term {
namespace {

// A text screen with something on the rows given (from 0) and the cursor
// on `cursor` (from 0; -1: hidden).
Frame text_with(std::initializer_list<int> rows, int cursor = -1) {
    Frame f = text_frame(80);
    for (const int r : rows) f.cells[static_cast<std::size_t>(r * 80 + 3)].ch = 'x';
    if (cursor >= 0) f.cursor = {cursor + 1, 1, 6, 7};
    return f;
}

TEST(TerminalView, BlankRows) {
    Frame f = text_frame(80, {32, 7, 1, false});
    f.cells[80 * 2 + 5] = {'a', 7, 1, false};
    f.cells[80 * 3 + 5] = {0, 7, 4, false};    // another background: a bar
    f.cells[80 * 4 + 5] = {'b', 1, 1, false};  // hidden: fg on bg
    f.cells[80 * 5 + 5] = {32, 7, 1, true};    // an underline shows
    const auto blank = blank_rows(f);
    EXPECT_TRUE(blank[0]);
    EXPECT_FALSE(blank[2]);
    EXPECT_FALSE(blank[3]);
    EXPECT_TRUE(blank[4]);
    EXPECT_FALSE(blank[5]);
    Frame g = graphics_frame(320, 1);
    g.pixels[static_cast<std::size_t>(8 * 320 * 7 + 5 * 320 + 100)] = 3;  // one pixel in text row 7
    const auto gb = blank_rows(g);
    EXPECT_TRUE(gb[6]);
    EXPECT_FALSE(gb[7]);
    EXPECT_TRUE(gb[8]);
}

TEST(TerminalView, RowsShown) {
    const struct {
        const char* what;
        Frame frame;
        int rows;
        RowsShown want;
    } cases[] = {
        {"everything fits", text_with({0, 24}), 25, {0, false, false}},
        {"a blank top row is left out", text_with({1, 24}), 24, {1, false, false}},
        {"a blank bottom row is left out", text_with({0, 23}), 24, {0, false, false}},
        {"both blank: the top stays", text_with({1, 23}), 24, {0, false, false}},
        {"blank rows at both ends make room", text_with({3, 22}), 20, {3, false, false}},
        {"the cursor's blank row is kept", text_with({1, 23}, 24), 24, {1, false, false}},
        {"no blank row: the top, a row below out of sight", text_with({0, 24}), 24, {0, false, true}},
        {"the cursor on the last row: the view follows", text_with({0, 10}, 24), 24, {1, true, false}},
        {"the cursor in the middle: no need to move", text_with({0, 24}, 12), 24, {0, false, true}},
        {"20 rows, the cursor low", text_with({0, 24}, 22), 20, {3, true, true}},
    };
    for (const auto& c : cases) {
        Viewport v;
        const RowsShown got = v.place(c.frame, c.rows);
        EXPECT_EQ(got.top, c.want.top) << c.what;
        EXPECT_EQ(got.above, c.want.above) << c.what;
        EXPECT_EQ(got.below, c.want.below) << c.what;
    }
}

TEST(TerminalView, TheViewMovesOnlyAsFarAsItMust) {
    Viewport v;
    EXPECT_EQ(v.place(text_with({0, 24}, 24), 24).top, 1);
    EXPECT_EQ(v.place(text_with({0, 24}, 10), 24).top, 1);  // the cursor still in sight
    EXPECT_EQ(v.place(text_with({0, 24}, 0), 24).top, 0);
}

TEST(TerminalView, ScrolledByHandUntilTheCursorMoves) {
    Viewport v;
    const Frame f = text_with({0, 24}, 5);
    EXPECT_EQ(v.place(f, 24).top, 0);
    v.scroll(1);
    RowsShown s = v.place(f, 24);
    EXPECT_EQ(s.top, 1);
    EXPECT_TRUE(s.above);
    EXPECT_FALSE(s.below);
    v.scroll(5);  // no further than the screen goes
    EXPECT_EQ(v.place(f, 24).top, 1);
    v.scroll(-1);
    EXPECT_EQ(v.place(f, 24).top, 0);
    v.scroll(-1);
    EXPECT_EQ(v.place(f, 24).top, 0);
    v.scroll(1);
    EXPECT_EQ(v.place(f, 24).top, 1);
    // The cursor moves: the view is the rules' again.
    EXPECT_EQ(v.place(text_with({0, 24}, 6), 24).top, 1);  // in sight, so it stays
    EXPECT_EQ(v.place(text_with({0, 24}, 0), 24).top, 0);
}

// A grid of 25 rows: text on the rows given, a line of half blocks on the
// others given, the rest blank.
Grid grid_with(std::initializer_list<int> text, std::initializer_list<int> lines) {
    Grid g(10, 25, Cell{U' ', 1, 1, false});
    for (const int y : text) g.at(2, y) = {static_cast<char32_t>('A' + y), 15, 1, false};
    for (const int y : lines) {
        for (int x = 0; x < 10; ++x) g.at(x, y) = {U'\u2580', static_cast<std::uint8_t>(y % 15 + 1), 1, false};
    }
    return g;
}

// The letters of a fitted grid, top to bottom.
std::string letters(const Grid& g) {
    std::string out;
    for (int y = 0; y < g.h; ++y) {
        for (int x = 0; x < g.w; ++x) {
            if (g.at(x, y).ch != U' ' && g.at(x, y).ch != U'\u2580') out += static_cast<char>(g.at(x, y).ch);
        }
    }
    return out;
}

TEST(TerminalView, GraphicsFitLosingNoCharacters) {
    std::vector<int> every;
    for (int y = 0; y < 25; ++y) every.push_back(y);
    // Characters on every row but one blank one in the middle: that one goes.
    Grid g = grid_with({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}, {});
    auto f = fit_rows(g, 24);
    ASSERT_TRUE(f);
    EXPECT_EQ(letters(f->grid), "ABCDEFGHIJKLNOPQRSTUVWXY");
    EXPECT_EQ(f->row_of[12], -1);
    EXPECT_EQ(f->row_of[13], 12);
    // No blank row: two rows of lines become one, the characters all stay.
    Grid lined =
        grid_with({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24}, {22, 23});
    f = fit_rows(lined, 24);
    ASSERT_TRUE(f);
    EXPECT_EQ(letters(f->grid), "ABCDEFGHIJKLMNOPQRSTUVY");
    EXPECT_EQ(f->row_of[22], f->row_of[23]);
    const Cell merged = f->grid.at(5, 22);
    EXPECT_EQ(merged, (Cell{U'\u2580', 8, 9, false}));  // each row's colour in its half
    // The cursor's blank row stays; the bottom blank row goes instead.
    Grid typed = grid_with({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, {});
    f = fit_rows(typed, 24, 23);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->row_of[23], 23);
    EXPECT_EQ(f->row_of[24], -1);
    // Characters on all 25 rows: no fit; the viewport shows part instead.
    Grid full =
        grid_with({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}, {});
    EXPECT_FALSE(fit_rows(full, 24));
    EXPECT_TRUE(fit_rows(full, 25));
}

TEST(TerminalView, TheTooSmallMessageWrapsToTheWidth) {
    for (const int w : {20, 40, 60, 80}) {
        const std::string msg = too_small_message(w, 10, 80, 20);
        const auto lines = wrap(msg, w);
        std::string joined;
        for (const auto& l : lines) {
            EXPECT_LE(static_cast<int>(l.size()), w) << l;
            joined += (joined.empty() ? "" : " ") + l;
        }
        EXPECT_EQ(joined, msg) << w;  // nothing lost
    }
    EXPECT_EQ(wrap("ab cd ef", 5), (std::vector<std::string>{"ab cd", "ef"}));
    EXPECT_EQ(wrap("abcdefgh x", 3), (std::vector<std::string>{"abc", "def", "gh", "x"}));
    EXPECT_EQ(wrap("", 10), std::vector<std::string>{});
}

}  // namespace
}  // namespace console::term
