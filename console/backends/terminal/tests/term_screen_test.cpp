// The display as terminal cells, and the bytes between two pictures of cells.
#include "term_screen.h"

#include "cp437.h"
#include "font8x8.h"
#include "frames.h"

#include <gtest/gtest.h>

namespace console::term {
namespace {

// The index is not checked, so x must be below f.width and y below f.height, or the write lands in
// another row or outside the vector.
void put(Frame& f, int x, int y, std::uint8_t colour) { f.pixels[static_cast<std::size_t>(y * f.width + x)] = colour; }

// Draws character `code` of the font into text cell (row, col), from 0.
void draw_glyph(Frame& f, int row, int col, int code, std::uint8_t fg, std::uint8_t bg) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The top bit of a font byte is its leftmost pixel: x = 0 tests 0x80, x = 7 tests
            // 0x01. Unlit pixels are written too, in bg, which is what makes an inverse character
            // possible.
            const bool on = font8x8[static_cast<std::size_t>(code)][static_cast<std::size_t>(y)] & (0x80 >> x);
            put(f, col * 8 + x, row * 8 + y, on ? fg : bg);
        }
    }
}

TEST(TerminalColours, DepthAndNearestColours) {
    EXPECT_EQ(colour_depth("truecolor", "xterm"), ColourDepth::truecolor);
    EXPECT_EQ(colour_depth("24BIT", ""), ColourDepth::truecolor);
    EXPECT_EQ(colour_depth("", "xterm-256color"), ColourDepth::ansi256);
    EXPECT_EQ(colour_depth("yes", "screen"), ColourDepth::ansi16);
    EXPECT_EQ(colour_depth("", "linux"), ColourDepth::ansi8);
    EXPECT_EQ(colour_depth("truecolor", "linux"), ColourDepth::ansi8);  // the Linux console has 8, and bold
    EXPECT_EQ(colour_depth("truecolor", "tmux-256color"), ColourDepth::truecolor);
    EXPECT_EQ(colour_depth("", "screen"), ColourDepth::ansi16);

    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    const int palette[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(ansi16(c), ansi[c]) << c;
        EXPECT_EQ(nearest_256(cga_rgb[c]), palette[c]) << c;
    }
    EXPECT_EQ(colour_sgr(6, false, ColourDepth::truecolor), "38;2;170;85;0");
    EXPECT_EQ(colour_sgr(9, true, ColourDepth::ansi16), "104");
    EXPECT_EQ(colour_sgr(4, false, ColourDepth::ansi16), "31");
    EXPECT_EQ(colour_sgr(7, true, ColourDepth::ansi256), "48;5;248");
    EXPECT_EQ(colour_sgr(9, false, ColourDepth::ansi8), "1;34");  // bright: bold
    EXPECT_EQ(colour_sgr(4, false, ColourDepth::ansi8), "22;31");
    EXPECT_EQ(colour_sgr(9, true, ColourDepth::ansi8), "44");  // no bright backgrounds
}

TEST(TerminalLayout, TextModesAreCellsGraphicsModesScaleToFitFewerRowsShowPart) {
    struct Case {
        Frame frame;
        int w, h, max_scale;
        Layout want;
    } cases[] = {
        {text_frame(80), 80, 25, 4, {true, 1, 1, 0, 0, 80, 20}},
        {text_frame(80), 160, 50, 4, {true, 1, 1, 40, 12, 80, 20}},
        {text_frame(40), 160, 50, 4, {true, 2, 1, 40, 12, 40, 20}},
        {text_frame(40), 60, 25, 4, {true, 1, 1, 10, 0, 40, 20}},  // one cell a character where two do not fit
        {text_frame(80), 79, 25, 4, {false, 1, 1, 0, 0, 80, 20}},
        {text_frame(80), 80, 24, 4, {true, 1, 1, 0, 0, 80, 20, 0, 24}},  // 24 of the 25 rows
        {text_frame(80), 80, 20, 4, {true, 1, 1, 0, 0, 80, 20, 0, 20}},
        {text_frame(80), 80, 19, 4, {false, 1, 1, 0, 0, 80, 20}},
        {graphics_frame(320), 80, 25, 4, {true, 2, 1, 0, 0, 40, 20}},
        {graphics_frame(320), 80, 24, 4, {true, 2, 1, 0, 0, 40, 20, 0, 24}},
        {graphics_frame(320), 160, 50, 4, {true, 4, 2, 0, 0, 40, 20}},
        {graphics_frame(320), 160, 50, 1, {true, 2, 1, 40, 12, 40, 20}},
        {graphics_frame(320), 400, 120, 4, {true, 8, 4, 40, 10, 40, 20}},
        {graphics_frame(640), 160, 50, 4, {true, 2, 2, 0, 0, 80, 20}},
        {graphics_frame(640), 159, 60, 4, {true, 1, 1, 39, 17, 80, 20}},
        {graphics_frame(640), 100, 30, 4, {true, 1, 1, 10, 2, 80, 20}},
        {graphics_frame(640), 60, 20, 4, {false, 1, 1, 0, 0, 80, 20}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout_for(c.frame, c.w, c.h, c.max_scale), c.want)
            << c.frame.width << (c.frame.cells.empty() ? " graphics" : " text") << " in " << c.w << "x" << c.h;
    }
}

TEST(TerminalCompose, TextCellsShowTheirCharacterAndColours) {
    Frame f = text_frame(40);
    f.border = 1;
    f.cells[0] = {'A', 14, 1, false};
    f.cells[1] = {3, 12, 0, false};   // ♥
    f.cells[2] = {'B', 4, 4, false};  // hidden: a blinking cell's dark phase, or fg on itself
    f.cells[3] = {0, 7, 2, false};
    f.cells[40] = {'u', 15, 0, true};
    const Layout l = layout_for(f, 82, 26);
    const Grid g = compose(f, l, 82, 26);
    EXPECT_EQ(g.at(1, 0), (Cell{U'A', 14, 1, false}));
    EXPECT_EQ(g.at(2, 0), (Cell{U' ', 14, 1, false}));  // 40 columns: two terminal cells each
    EXPECT_EQ(g.at(3, 0), (Cell{U'\u2665', 12, 0, false}));
    EXPECT_EQ(g.at(5, 0).ch, U' ');
    EXPECT_EQ(g.at(7, 0), (Cell{U' ', 7, 2, false}));
    EXPECT_TRUE(g.at(1, 1).underline);
    EXPECT_EQ(g.at(0, 0).bg, 1);  // the border all around
    EXPECT_EQ(g.at(81, 25).bg, 1);
}

TEST(TerminalCompose, GraphicsCellsAreCharactersWhereTheyMatchTheFontElseLinesAndBlocks) {
    Frame f = graphics_frame(640);
    draw_glyph(f, 0, 0, 'A', 1, 0);
    draw_glyph(f, 0, 1, 'A', 0, 1);                       // inverse: still an A, black on white
    for (int y = 0; y < 8; ++y) put(f, 2 * 8 + 4, y, 1);  // a line one pixel wide
    for (int x = 0; x < 8; ++x) put(f, 3 * 8 + x, 1, 1);
    Grid g = compose(f, layout_for(f, 80, 25), 80, 25);
    EXPECT_EQ(g.at(0, 0), (Cell{U'A', 1, 0, false}));
    EXPECT_EQ(g.at(1, 0), (Cell{U'A', 0, 1, false}));
    EXPECT_EQ(g.at(2, 0), (Cell{U'│', 1, 0, false}));  // the lines stay lines
    EXPECT_EQ(g.at(3, 0), (Cell{U'─', 1, 0, false}));
    EXPECT_EQ(compose(f, layout_for(f, 80, 25), 80, 25, Glyphs::console_font).at(2, 0), g.at(2, 0));
    EXPECT_EQ(g.at(4, 0), (Cell{U' ', 0, 0, false}));

    // Scaled up, the character sits in the first terminal cell of its place.
    g = compose(f, layout_for(f, 160, 50), 160, 50);
    EXPECT_EQ(g.at(0, 0), (Cell{U'A', 1, 0, false}));
    EXPECT_EQ(g.at(1, 0), (Cell{U' ', 0, 0, false}));
    EXPECT_EQ(g.at(0, 1), (Cell{U' ', 0, 0, false}));

    // 320x200 in four colours: three colours in a cell are half blocks; of
    // two colours in one area, the one the frame holds less of shows; two
    // colours are blocks (quadrants).
    Frame m = graphics_frame(320, 1, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) put(m, x, y, 11);
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 8; ++x) put(m, x, y, 12);
    put(m, 0, 0, 15);
    g = compose(m, layout_for(m, 80, 25), 80, 25);
    EXPECT_EQ(g.at(0, 0), (Cell{U'\u2580', 15, 12, false}));
    EXPECT_EQ(g.at(1, 0), (Cell{U'\u2580', 11, 12, false}));
    EXPECT_EQ(g.at(2, 0), (Cell{U' ', 1, 1, false}));
}

// Draws a text into a graphics frame at any pixel position.
void draw_text(Frame& f, int x, int y, std::string_view text, std::uint8_t fg) {
    for (const char ch : text) {
        for (int r = 0; r < 8; ++r) {
            for (int b = 0; b < 8; ++b) {
                if (font8x8[static_cast<unsigned char>(ch)][static_cast<std::size_t>(r)] & (0x80 >> b))
                    put(f, x + b, y + r, fg);
            }
        }
        x += 8;
    }
}

TEST(TerminalCompose, TextBetweenTheTextRowsIsFoundInItsBand) {
    // A picture's text, three pixels below the text rows; a line under it.
    Frame f = graphics_frame(640);
    draw_text(f, 8, 19, "Hello there", 1);
    for (int x = 0; x < 640; ++x) put(f, x, 29, 1);
    Grid g = compose(f, layout_for(f, 80, 25), 80, 25);
    std::string row;
    for (int x = 1; x <= 11; ++x) row += static_cast<char>(g.at(x, 2).ch);
    EXPECT_EQ(row, "Hello there");
    EXPECT_EQ(g.at(1, 2), (Cell{U'H', 1, 0, false}));
    // The text's pixels are not drawn again as blocks in the rows it
    // crosses: below it, only the line shows.
    EXPECT_EQ(g.at(1, 3), (Cell{U'─', 1, 0, false}));
    EXPECT_EQ(g.at(1, 3), g.at(60, 3));
    // Scaled up, the line stays a line, not underscores.
    g = compose(f, layout_for(f, 160, 50), 160, 50);
    EXPECT_EQ(g.at(2, 5).ch, U'H');
    EXPECT_EQ(g.at(40, 7), (Cell{U'─', 1, 0, false}));
    EXPECT_EQ(g.at(41, 7), (Cell{U'─', 1, 0, false}));
}

// The text of terminal row y from column x0 on, trailing blanks cut.
std::string row_text(const Grid& g, int y, int x0 = 0) {
    std::string out;
    std::size_t keep = 0;
    for (int x = x0; x < g.w; ++x) {
        out += utf8_encode(g.at(x, y).ch);
        if (g.at(x, y).ch != U' ') keep = out.size();
    }
    out.resize(keep);
    return out;
}

TEST(TerminalCompose, TextInBoxesShowsInReverseInTheBoxColourOneCellACharacterAtEverySize) {
    // A menu's key cap (a dark name in a light box, off the text grid), its
    // words beside it, a letter in a coloured box.
    Frame f = graphics_frame(320);
    for (int y = 35; y < 45; ++y)
        for (int x = 16; x < 54; ++x) put(f, x, y, 15);
    draw_text(f, 19, 36, "Home", 0);
    draw_text(f, 104, 36, "back to the top", 15);
    for (int y = 126; y < 137; ++y)
        for (int x = 8; x < 24; ++x) put(f, x, y, 12);
    draw_text(f, 12, 128, "a", 15);
    struct Case {
        int w, h;
        int home_x, home_y, words_x, letter_x, letter_y;
    };
    for (const Case& c : {Case{80, 25, 4, 5, 26, 2, 16}, Case{160, 50, 8, 10, 52, 4, 32}}) {
        const Grid g = compose(f, layout_for(f, c.w, c.h), c.w, c.h);
        EXPECT_EQ(row_text(g, c.home_y, c.home_x).substr(0, 4), "Home") << c.w << "x" << c.h;
        EXPECT_EQ(g.at(c.home_x, c.home_y), (Cell{U'H', 0, 15, false}));
        // The rest of the box goes with its text.
        EXPECT_EQ(g.at(c.home_x + 4, c.home_y), (Cell{U' ', 0, 0, false}));
        EXPECT_EQ(row_text(g, c.home_y - 1), "");
        EXPECT_EQ(row_text(g, c.home_y, c.words_x), "back to the top") << c.w << "x" << c.h;
        EXPECT_EQ(g.at(c.letter_x, c.letter_y), (Cell{U'a', 15, 12, false})) << c.w << "x" << c.h;
    }
}

TEST(TerminalCompose, ThinLinesShowInEveryCellTheyCross) {
    // A steep line one pixel wide, and a shallow one: each terminal cell they
    // pass through shows something of them.
    for (const int width : {320, 640}) {
        Frame f = graphics_frame(width);
        for (int y = 0; y < 200; ++y) put(f, 40 + y / 9, y, 1);
        for (int x = 100; x < 300; ++x) put(f, x, 100 + (x - 100) / 40, 1);
        for (const auto& [w, h] : {std::pair{80, 25}, std::pair{160, 50}}) {
            const Layout l = layout_for(f, w, h);
            const Grid g = compose(f, l, w, h);
            auto lit = [&](int px, int py) {
                const int tx = l.x + px * l.cell_w / 8, ty = l.y + py * l.cell_h / 8;
                const Cell& c = g.at(tx, ty);
                return c.bg == 1 || (c.ch != U' ' && c.fg == 1);
            };
            for (int y = 0; y < 200; ++y)
                EXPECT_TRUE(lit(40 + y / 9, y)) << width << " at " << w << "x" << h << ", row " << y;
            for (int x = 100; x < 300; ++x)
                EXPECT_TRUE(lit(x, 100 + (x - 100) / 40)) << width << " at " << w << "x" << h << ", column " << x;
        }
    }
}

TEST(TerminalCursor, FollowsThePcCursor) {
    Frame f = text_frame(80);
    EXPECT_FALSE(cursor_for(f, layout_for(f, 80, 25)).shown);
    // PC cursor rows and columns count from 1, followed by the first and last scan lines. With
    // margins of 10 and 1, column 10 becomes 10 + 9 = 19 and row 3 becomes 1 + 2 = 3.
    f.cursor = {3, 10, 6, 7};
    EXPECT_EQ(cursor_for(f, layout_for(f, 100, 27)), (CursorState{true, 19, 3, false}));
    f.cursor = {3, 10, 0, 7};
    EXPECT_TRUE(cursor_for(f, layout_for(f, 80, 25)).block);
    Frame g = graphics_frame(320);
    g.cursor = {25, 40, 6, 7};
    // A place is 4x2 cells here, so x is 39 * 4 = 156. The cursor sits on the place's lower
    // terminal row, 24 * 2 + 1 = 49.
    EXPECT_EQ(cursor_for(g, layout_for(g, 160, 50)), (CursorState{true, 156, 49, false}));
}

TEST(TerminalUpdate, WritesOnlyWhatChanged) {
    const Grid blank(10, 3, Cell{U' ', 7, 0, false});
    Pen pen;
    const std::string full = update(Grid(), blank, ColourDepth::ansi16, pen, {}, {});
    EXPECT_EQ(full, "\x1b[1;1H\x1b[40m          \x1b[2;1H          \x1b[3;1H          ");
    EXPECT_EQ(pen.bg, 0);

    struct Case {
        std::vector<std::pair<int, Cell>> changes;  // x on row 1
        std::string bytes;
    } cases[] = {
        {{}, ""},
        {{{4, {U'X', 14, 0, false}}}, "\x1b[2;5H\x1b[93mX"},
        {{{4, {U'X', 7, 1, false}}}, "\x1b[2;5H\x1b[37;44mX"},
        {{{1, {U'a', 7, 0, false}}, {{3}, {U'b', 7, 0, false}}},
         "\x1b[2;2H\x1b[37ma b"},  // a short gap is written over
        {{{0, {U'a', 7, 0, false}}, {{9}, {U'b', 7, 0, false}}}, "\x1b[2;1H\x1b[37ma\x1b[2;10Hb"},
        {{{2, {U'\u2580', 4, 2, false}}}, "\x1b[2;3H\x1b[31;42m\xe2\x96\x80"},
        {{{2, {U'u', 7, 0, true}}}, "\x1b[2;3H\x1b[4;37mu"},
    };
    for (const auto& c : cases) {
        Grid next = blank;
        for (const auto& [x, cell] : c.changes) next.at(x, 1) = cell;
        Pen p{-1, 0, false};
        EXPECT_EQ(update(blank, next, ColourDepth::ansi16, p, {}, {}), c.bytes) << testing::PrintToString(c.bytes);
    }
}

TEST(TerminalUpdate, PlacesShowsAndHidesTheCursor) {
    const Grid g(10, 3, Cell{U' ', 7, 0, false});
    Grid changed = g;
    changed.at(0, 0).ch = U'x';
    const CursorState at_2_1{true, 2, 1, false};
    struct Case {
        const Grid* next;
        CursorState before, after;
        std::string bytes;
    } cases[] = {
        {&g, at_2_1, at_2_1, ""},
        {&g, {}, at_2_1, "\x1b[2;3H\x1b[3 q\x1b[?25h"},
        {&g, at_2_1, {}, "\x1b[?25l"},
        {&g, at_2_1, {true, 5, 1, false}, "\x1b[2;6H"},
        {&g, at_2_1, {true, 2, 1, true}, "\x1b[1 q"},
        {&changed, at_2_1, at_2_1, "\x1b[?25l\x1b[1;1H\x1b[37mx\x1b[2;3H\x1b[?25h"},
    };
    for (const auto& c : cases) {
        Pen p{-1, 0, false};
        EXPECT_EQ(update(g, *c.next, ColourDepth::ansi16, p, c.before, c.after), c.bytes)
            << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace console::term
