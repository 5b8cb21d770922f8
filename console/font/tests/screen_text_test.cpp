/*
 * Paints text and shapes into frames held in memory and checks what read_screen finds in them: the
 * text of the rows, single cells, runs and marks. Graphics frames start as one ground colour, and
 * later drawing covers earlier drawing, so the order of the calls is part of each picture.
 * Text-mode frames carry cells and no pixels. A text row is eight pixels high, and text drawn
 * between two rows is expected on the row that holds its middle, except where a rule lies in that
 * row.
 */
#include "screen_text.h"

#include "font8x8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using console::FoundChar;
using console::Frame;
using console::Mark;
using console::read_screen;
using console::ScreenText;
using console::TextCell;

namespace {

// Pixels are one byte each, row after row: pixel (x, y) is at y * width + x.
Frame graphics(int width, std::uint8_t ground = 0) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.columns = width / 8;
    f.pixels.assign(static_cast<std::size_t>(width) * 200, ground);
    return f;
}

// Nothing is clipped, so the caller keeps x + w within the width and y + h within the height; a
// rectangle too wide would run on into the next pixel row.
void fill(Frame& f, int x, int y, int w, int h, std::uint8_t c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) f.pixels[static_cast<std::size_t>(j * f.width + i)] = c;
}

// The tests fill this by position: {3, -1, 1, true} is colour 3 over the picture as it stands, at
// single size, bold.
struct Style {
    std::uint8_t fg = 15;
    int bg = -1;  // -1: leave the picture
    int scale = 1;
    bool bold = false;
};

// Text drawn as a picture draws it: at any pixel, any size, emboldened.
void draw(Frame& f, int x, int y, std::string_view text, Style s) {
    for (const char ch : text) {
        for (int r = 0; r < 8; ++r) {
            // The cast to unsigned char keeps codes above 127 from becoming a negative index.
            std::uint8_t bits = console::font8x8[static_cast<unsigned char>(ch)][static_cast<std::size_t>(r)];
            // Bold lights the right neighbour of each lit pixel: 00011000 becomes 00011100. A bit
            // shifted past the low end is lost, so the glyph stays eight pixels wide.
            if (s.bold) bits = static_cast<std::uint8_t>(bits | (bits >> 1));
            for (int b = 0; b < 8; ++b) {
                // The high bit is the leftmost pixel.
                const bool lit = bits & (0x80 >> b);
                if (lit || s.bg >= 0)
                    fill(f, x + b * s.scale, y + r * s.scale, s.scale, s.scale,
                         lit ? s.fg : static_cast<std::uint8_t>(s.bg));
            }
        }
        x += 8 * s.scale;
    }
}

}  // namespace

// Rows follow from the middle of the text: drawn at y 19 it covers 19 to 26 and belongs to row 2
// (16 to 23), drawn at y 36 it covers 36 to 43 and belongs to row 5 (40 to 47). The column is x /
// 8 rounded down, so x 19 gives column 2.
TEST(ScreenText, GraphicsTextIsFoundInAnyColoursPlaceSizeAndInReverse) {
    struct Case {
        const char* what;
        int width;
        std::uint8_t ground;
        std::function<void(Frame&)> picture;
        int row, col;
        std::string text;
        FoundChar first;         // the first character as found
        std::string next_row{};  // the text of the row below, from column 0
    };
    const std::vector<Case> cases = {
        {"on the grid, 640",
         640,
         0,
         [](Frame& f) { draw(f, 8, 16, "Hello there", {1}); },
         2,
         1,
         "Hello there",
         {'H', 1, 0}},
        {"any colours, 320",
         320,
         4,
         [](Frame& f) { draw(f, 16, 40, "Score 17", {14}); },
         5,
         2,
         "Score 17",
         {'S', 14, 4}},
        {"on its own ground",
         320,
         1,
         [](Frame& f) {
             // The unlit pixels are painted in 3, so the pair to find is 2 on 3 and not 2 on the
             // frame's ground of 1.
             draw(f, 0, 0, "ab", {2, 3});
         },
         0,
         0,
         "ab",
         {'a', 2, 3, true}},  // darker than its ground
        {"three pixels low", 640, 0, [](Frame& f) { draw(f, 8, 19, "below", {1}); }, 2, 1, "below", {'b', 1, 0}},
        {"off the columns too",
         320,
         0,
         [](Frame& f) { draw(f, 19, 36, "scroll it", {15}); },
         5,
         2,
         "scroll it",
         {'s', 15, 0}},
        {"dark in a light box",
         320,
         0,
         [](Frame& f) {
             // The box spans y 46 to 55 and the text 47 to 54, which leaves one light line above
             // and one below.
             fill(f, 16, 46, 38, 10, 15);
             draw(f, 19, 47, "Home", {0});
         },
         6,
         2,
         "Home",
         {'H', 0, 15, true}},
        {"one letter in a box, bold",
         320,
         0,
         [](Frame& f) {
             // The box lies under the letter alone. The letter at x 12 is in column 1 and the word
             // at x 32 starts in column 4, hence the two blanks between them in the expected text.
             fill(f, 8, 126, 16, 11, 2);
             draw(f, 12, 128, "a", {3, -1, 1, true});
             draw(f, 32, 128, "idiot", {3});
         },
         16,
         1,
         "a  idiot",
         {'a', 3, 2}},
        {"against a wall",
         320,
         0,
         [](Frame& f) {
             // The wall has the text's colour and runs through the first pixel column of its first
             // letter, so the two touch. The rows it crosses above the text must stay empty.
             fill(f, 136, 150, 1, 50, 15);
             draw(f, 136, 192, "start", {15});
         },
         24,
         17,
         "start",
         {'s', 15, 0}},
        {"a prompt of signs alone, a line typed after it just under it",
         640,
         0,
         [](Frame& f) {
             // The two lines fill y 56 to 63 and 64 to 71 with no gap, so they must come out as
             // rows 7 and 8 and not as one block.
             draw(f, 0, 56, "--->", {15});
             draw(f, 0, 64, "---> look", {15});
         },
         7,
         0,
         "--->",
         {'-', 15, 0},
         "---> look"},
        {"twice the size, bold",
         320,
         2,
         [](Frame& f) {
             draw(f, 8, 1, "ZORB", {3, -1, 2, true});
         },
         1,
         1,
         "ZORB",
         {'Z', 3, 2}},
    };
    for (const Case& c : cases) {
        Frame f = graphics(c.width, c.ground);
        c.picture(f);
        const ScreenText t = read_screen(f);
        EXPECT_TRUE(t.graphics);
        // All rows are compared, so a character found where nothing was written fails the case
        // too.
        for (int r = 0; r < ScreenText::rows; ++r) {
            std::string want = r == c.row ? std::string(static_cast<std::size_t>(c.col), ' ') + c.text : "";
            if (r == c.row + 1) want = c.next_row;
            EXPECT_EQ(t.row_text(r), want) << c.what << ", row " << r;
        }
        EXPECT_EQ(t.at(c.row, c.col), c.first) << c.what;
    }
}

TEST(ScreenText, TwiceTheSizeCoversTwoCellsAndTheRunSaysWhereItWasDrawn) {
    Frame f = graphics(320);
    draw(f, 8, 1, "ZO", {3, -1, 2, false});
    const ScreenText t = read_screen(f);
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_EQ(t.runs[0].x, 8);
    EXPECT_EQ(t.runs[0].y, 1);
    EXPECT_EQ(t.runs[0].scale, 2);
    // Two characters of eight pixels, each doubled, make 32.
    EXPECT_EQ(t.runs[0].width(), 32);
    EXPECT_EQ(t.at(1, 1).code, 'Z');
    EXPECT_TRUE(t.at(1, 2).covered);
    EXPECT_EQ(t.at(1, 3).code, 'O');
    // Covered cells add nothing to the row's text: the letters sit in columns 1 and 3 but read as
    // neighbours.
    EXPECT_EQ(t.row_text(1), " ZO");
}

TEST(ScreenText, TextBesideARuleIsPlacedOnTheRowTheRuleDoesNotHold) {
    // A line of text whose middle is in the rule's row, the rule just under it.
    Frame f = graphics(320);
    // This text covers y 180 to 187, so its middle falls in row 23 (184 to 191), where the rule at
    // 189 and 190 lies too. Row 22 holds its upper four lines and is where it is expected.
    draw(f, 32, 180, "zilwok", {15});
    fill(f, 0, 189, 320, 2, 11);
    draw(f, 8, 192, "Nothing here", {11});
    const ScreenText t = read_screen(f);
    EXPECT_EQ(t.row_text(22), "    zilwok");
    EXPECT_EQ(t.row_text(23), "");
    EXPECT_EQ(t.row_text(24), " Nothing here");
}

TEST(ScreenText, AGraphicsReadPausesOftenAndFindsTheSameText) {
    // Plain, bold and large text on both graphics widths: a read that pauses
    // (as the page lets its event loop run there) finds what one without does.
    for (const int width : {320, 640}) {
        Frame f = graphics(width);
        draw(f, 3, 5, "Hello there", {14});
        draw(f, 16, 64, "Big", {12, 1, 2});
        draw(f, 40, 150, "bold", {10, -1, 1, true});
        int pauses = 0;
        const ScreenText paused = read_screen(f, [&] { ++pauses; });
        const ScreenText whole = read_screen(f);
        EXPECT_EQ(paused.cells, whole.cells) << width;
        EXPECT_EQ(paused.marks, whole.marks) << width;
        // Without this check, two reads that both found nothing would pass as equal.
        EXPECT_EQ(whole.row_text(1), "Hello there") << width;
        // Every pass over the picture pauses every few of its 200 rows: no
        // stretch of the read is more than a small part of it.
        EXPECT_GE(pauses, 5 * 200 / 8) << width;
    }
    // A text mode's read is quick and whole.
    Frame text;
    text.columns = 80;
    text.cells.assign(80 * 25, TextCell{'x', 7, 0, false});
    int pauses = 0;
    (void)read_screen(text, [&] { ++pauses; });
    EXPECT_EQ(pauses, 0);
}

TEST(ScreenText, PicturesAreNotText) {
    Frame f = graphics(640);
    // A circle of thin lines, a lone dash off the grid, a box edge on it.
    for (int a = 0; a < 720; ++a) {
        // Steps of half a degree, so 720 of them close the curve. It stays within x 170 to 470 and
        // y 40 to 160, inside the frame.
        const double t = a * 3.14159265 / 360;
        const int x = 320 + static_cast<int>(std::lround(std::cos(t) * 150));
        const int y = 100 + static_cast<int>(std::lround(std::sin(t) * 60));
        f.pixels[static_cast<std::size_t>(y * 640 + x)] = 1;
    }
    fill(f, 21, 13, 5, 1, 1);
    fill(f, 40, 79, 40, 1, 1);
    // Together with the line above it this is one solid bar from y 79 to 87, whose lower eight
    // lines fill five whole cells of row 10.
    fill(f, 40, 80, 40, 8, 1);
    const ScreenText t = read_screen(f);
    for (int r = 0; r < ScreenText::rows; ++r) EXPECT_EQ(t.row_text(r), "") << "row " << r;
    EXPECT_TRUE(t.runs.empty());
}

TEST(ScreenText, TextModesAreTheirCellsReverseWhereDarkOnLight) {
    Frame f;
    f.width = 320;
    f.height = 200;
    f.columns = 40;
    f.cells.assign(40 * 25, TextCell{32, 7, 0, false});
    f.cells[0] = {'A', 7, 0, false};
    f.cells[1] = {'B', 0, 7, false};
    f.cells[2] = {3, 4, 0, false};  // ♥
    const ScreenText t = read_screen(f);
    EXPECT_FALSE(t.graphics);
    EXPECT_EQ(t.columns, 40);
    // The blank cells after the third are left out of the row's text, and cell code 3 comes out as
    // a Unicode heart.
    EXPECT_EQ(t.row_text(0), "AB\u2665");
    EXPECT_EQ(t.at(0, 1), (FoundChar{'B', 0, 7, true}));
    EXPECT_FALSE(t.at(0, 0).reverse);
}

TEST(ScreenText, MarksTheOneChoiceOnABarOrBesideAPointer) {
    // Each string starts at column 4 of its row. Only the letters on bar_row get the bar's ground,
    // not the whole row, and a bar_row of -1 matches no row.
    auto text = [](std::vector<std::pair<int, std::string>> rows, std::uint8_t bar_bg, int bar_row) {
        Frame f;
        f.width = 640;
        f.height = 200;
        f.columns = 80;
        f.cells.assign(80 * 25, TextCell{32, 7, 0, false});
        for (const auto& [r, s] : rows) {
            for (std::size_t i = 0; i < s.size(); ++i) {
                TextCell& c = f.cells[static_cast<std::size_t>(r * 80 + 4) + i];
                c.ch = static_cast<std::uint8_t>(s[i]);
                if (r == bar_row) c = {c.ch, 0, bar_bg, false};
            }
        }
        return read_screen(f);
    };
    const auto choices = std::vector<std::pair<int, std::string>>{{8, "A. one"}, {10, "B. two"}, {12, "C. three"}};
    ScreenText t = text(choices, 11, 10);
    ASSERT_EQ(t.marks.size(), 1u);
    // Row 10, column 4 and six cells wide, the length of "B. two".
    EXPECT_EQ(t.marks[0], (Mark{Mark::Kind::bar, 10, 4, 6}));
    EXPECT_EQ(t.selected_row(), 10);

    // The bar's ground is 0 like the rest of the screen, so there is no bar to see.
    EXPECT_EQ(text(choices, 0, 10).selected_row(), -1);  // nothing stands out

    // The literal is split because \x11F would be read as one escape. The pointer follows four
    // characters that start at column 4, which puts it in column 8.
    t = text({{3,
               "red \x11"
               "F"},
              {5, "blue"}},
             0, -1);
    ASSERT_EQ(t.marks.size(), 1u);
    EXPECT_EQ(t.marks[0], (Mark{Mark::Kind::pointer, 3, 8, 1}));
    EXPECT_EQ(t.selected_row(), 3);

    // In graphics: the one word on another ground.
    Frame g = graphics(640);
    // The word drawn at y 80 is in row 10, the row expected below.
    draw(g, 32, 64, "first", {1});
    draw(g, 32, 80, "second", {0, 1});
    draw(g, 32, 96, "third", {1});
    EXPECT_EQ(read_screen(g).selected_row(), 10);
    // Drawing with a ground repaints the unlit pixels as well, so nothing of the earlier "third"
    // remains.
    draw(g, 32, 96, "third", {0, 1});  // two bars: no one choice
    EXPECT_EQ(read_screen(g).selected_row(), -1);
}

TEST(ScreenText, FramesOfNoModeAreBlank) {
    // Each frame contradicts itself in its own way: 100 pixels for a 320 by 200 picture, seven
    // cells for a whole screen, a height of 400 with pixels for 200 rows, and a frame with nothing
    // set.
    Frame odd = graphics(320);
    odd.pixels.resize(100);
    Frame wrong_cells;
    wrong_cells.width = 640;
    wrong_cells.height = 200;
    wrong_cells.cells.assign(7, TextCell{'x', 7, 0, false});
    Frame tall = graphics(640);
    tall.height = 400;
    for (const Frame& f : {odd, wrong_cells, tall, Frame{}}) {
        const ScreenText t = read_screen(f);
        // A blank result still has its full grid of cells.
        EXPECT_EQ(t.cells.size(), static_cast<std::size_t>(t.columns * 25));
        for (int r = 0; r < ScreenText::rows; ++r) EXPECT_EQ(t.row_text(r), "");
        EXPECT_EQ(t.selected_row(), -1);
    }
}
