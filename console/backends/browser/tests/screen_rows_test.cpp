// The screen's rows of text for assistive technology: a text mode's
// characters as the dump writes them, characters found in graphics, the
// row that marks a choice, and when the rows have settled.
#include "screen_rows.h"

#include "font8x8.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

Frame text_frame(int cols = 80) {
    Frame f;
    f.width = cols * 8;
    f.height = 200;
    f.columns = cols;
    f.pixels.assign(static_cast<std::size_t>(f.width) * 200, 0);
    f.cells.assign(static_cast<std::size_t>(cols) * 25, TextCell{32, 7, 0, false});
    return f;
}

// Writes text at row r, column c (both from 1) in fg on bg.
void put(Frame& f, int r, int c, const std::string& text, std::uint8_t fg = 7, std::uint8_t bg = 0) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        f.cells[static_cast<std::size_t>((r - 1) * f.columns + c - 1) + i] = {static_cast<std::uint8_t>(text[i]), fg,
                                                                              bg, false};
    }
}

Frame graphics_frame(int width) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.columns = width / 8;
    f.pixels.assign(static_cast<std::size_t>(width) * 200, 0);
    return f;
}

// Draws the glyph of code at row r, column c in fg on bg.
void draw(Frame& f, int r, int c, int code, std::uint8_t fg, std::uint8_t bg = 0) {
    for (int line = 0; line < 8; ++line) {
        for (int b = 0; b < 8; ++b) {
            const bool on =
                (font8x8[static_cast<std::size_t>(code)][static_cast<std::size_t>(line)] & (0x80 >> b)) != 0;
            f.pixels[static_cast<std::size_t>(((r - 1) * 8 + line) * f.width + (c - 1) * 8 + b)] = on ? fg : bg;
        }
    }
}

std::uint32_t row_bit(int r) { return 1u << (r - 1); }

TEST(ScreenRows, TextModeRowsAreTheDumpsRows) {
    Frame f = text_frame(80);
    put(f, 1, 3, "Question #  1");
    put(f, 2, 1, "caf\x82 \xdb\x10");  // code page 437: é, a full block, a pointer
    put(f, 3, 1,
        std::string("a\0b\xff"
                    "c",
                    5));   // 0 and 255 show as blanks
    put(f, 4, 5, "x   ");  // trailing blanks are dropped
    put(f, 25, 80, "z");   // the last cell counts
    put(f, 6, 1, "hid");
    f.cells[static_cast<std::size_t>(5 * 80 + 1)].fg = 0;  // a blinking cell in its hidden phase
    const ScreenRows rows = screen_rows(f);
    EXPECT_EQ(rows.text[0], "  Question #  1");
    EXPECT_EQ(rows.text[1], "caf\u00e9 \u2588\u25ba");
    EXPECT_EQ(rows.text[2], "a b c");
    EXPECT_EQ(rows.text[3], "    x");
    EXPECT_EQ(rows.text[4], "");
    EXPECT_EQ(rows.text[5], "hid");
    EXPECT_EQ(rows.text[24], std::string(79, ' ') + "z");

    const ScreenRows narrow = screen_rows([] {
        Frame n = text_frame(40);
        put(n, 25, 40, "!");
        return n;
    }());
    EXPECT_EQ(narrow.text[24], std::string(39, ' ') + "!");
}

// A list of four items, rows 9 to 15, starting in column 24 as the quiz's choices do.
Frame list_frame() {
    Frame f = text_frame();
    put(f, 9, 24, "A. one");
    put(f, 11, 24, "B. two");
    put(f, 13, 24, "C. three");
    put(f, 15, 24, "D. four");
    return f;
}

TEST(ScreenRows, AnItemOfAListMarkedWithAPointerOrReverseVideoIsTheChoice) {
    struct Case {
        const char* what;
        void (*paint)(Frame&);
        std::uint32_t selected;
    };
    const Case cases[] = {
        {"nothing marked", [](Frame&) {}, 0},
        {"a pointer",
         [](Frame& f) {
             put(f, 11, 34,
                 "\x11"
                 "F");
         },
         row_bit(11)},
        {"two pointers",
         [](Frame& f) {
             put(f, 9, 34,
                 "\x11"
                 "B");
             put(f, 15, 34, "\x10");
         },
         row_bit(9) | row_bit(15)},
        {"three pointers: a style",
         [](Frame& f) {
             for (int r : {9, 11, 13}) put(f, r, 34, "\x10");
         },
         0},
        {"dark text on a light bar", [](Frame& f) { put(f, 15, 27, "FOUR", 0, 11); }, row_bit(15)},
        {"light text on a dark bar is no reverse", [](Frame& f) { put(f, 15, 27, "four", 15, 1); }, 0},
        {"blocks on a light bar are no text", [](Frame& f) { put(f, 13, 27, "\xdb\xdb", 0, 7); }, 0},
        {"reverse on every item: a style",
         [](Frame& f) {
             for (int r = 9; r <= 15; r += 2) put(f, r, 24, "X", 0, 7);
         },
         0},
        {"a mark outside the list selects nothing",
         [](Frame& f) {
             put(f, 21, 35, "WRONG", 0, 11);
             put(f, 1, 31, "TITLE BAND", 0, 7);
         },
         0},
        {"a pointer wins over reverse video",
         [](Frame& f) {
             put(f, 9, 30,
                 "\x11"
                 "F");
             put(f, 11, 27, "TWO", 0, 7);
             put(f, 13, 27, "THREE", 0, 7);
             put(f, 15, 27, "FOUR", 0, 7);
         },
         row_bit(9)},
    };
    for (const Case& c : cases) {
        Frame f = list_frame();
        c.paint(f);
        EXPECT_EQ(screen_rows(f).selected, c.selected) << c.what;
    }
    // The screen's own background is its commonest one, whatever colour it is.
    Frame white = list_frame();
    for (auto& cell : white.cells) cell.bg = 7;
    put(white, 9, 27, "plain", 0, 7);
    put(white, 13, 27, "BAR", 1, 15);
    EXPECT_EQ(screen_rows(white).selected, row_bit(13));
}

TEST(ScreenRows, GraphicsRowsHoldTheCharactersFound) {
    for (const int width : {320, 640}) {
        Frame f = graphics_frame(width);
        draw(f, 4, 2, 'H', 3);
        draw(f, 4, 3, 'i', 3);
        draw(f, 4, 5, '!', 15);
        f.pixels[static_cast<std::size_t>(8 * 8 * width + 8)] = 2;  // row 9: a dot that is no character
        draw(f, 25, f.columns, 'z', 1);
        const ScreenRows rows = screen_rows(f);
        EXPECT_EQ(rows.text[3], " Hi !") << width;
        EXPECT_EQ(rows.text[8], "") << width;
        EXPECT_EQ(rows.text[24], std::string(static_cast<std::size_t>(f.columns - 1), ' ') + "z") << width;
        EXPECT_EQ(rows.selected, 0u);
    }
    // The cursor's underline is no character: a y or a blank under it reads
    // as in its hidden phase; elsewhere a full bottom line is what it is.
    for (const int col : {1, 2}) {
        Frame f = graphics_frame(640);
        draw(f, 3, 1, 'y', 15);
        draw(f, 3, 3, '_', 15);
        for (int b = 0; b < 8; ++b) f.pixels[static_cast<std::size_t>((3 * 8 - 1) * 640 + (col - 1) * 8 + b)] = 15;
        EXPECT_EQ(screen_rows(f).text[2], col == 1 ? "  _" : "y__") << "no cursor in the frame";
        f.cursor = {3, col, 7, 7};
        EXPECT_EQ(screen_rows(f).text[2], "y _") << "the cursor on column " << col;
    }
}

TEST(ScreenRows, AGraphicsPictureMarksNoChoice) {
    // Items of a list, one of them in reverse video: a choice in a text
    // mode, a drawing in a graphics picture (the menu's title plays such bars).
    Frame f = graphics_frame(320);
    for (const int r : {9, 11, 13}) {
        for (int c = 5; c < 9; ++c) draw(f, r, c, 'A' + c, r == 11 ? 0 : 3, r == 11 ? 3 : 0);
    }
    const ScreenRows rows = screen_rows(f);
    EXPECT_EQ(rows.text[10], "    FGHI");
    EXPECT_EQ(rows.selected, 0u);
}

TEST(ScreenRows, AnAnnouncementIsTheRowsAsSpokenOneALine) {
    struct Case {
        const char* what;
        std::vector<SaidRow> said;
        std::string text;
    };
    const Case cases[] = {
        {"nothing", {}, ""},
        {"rows in order, their blanks run together",
         {{4, "   Question #  1", false}, {8, "  How   do you spell relief?  ", false}},
         "Question # 1\nHow do you spell relief?"},
        {"a choice", {{14, "D. NO MORE ZORBLATT!", true}}, "Selected: D. NO MORE ZORBLATT!"},
        {"a run of four or more of one symbol is one, three stay three",
         {{2, "\u2550\u2550\u2550\u2550\u2550\u2550 Score \u2588\u2588\u2588 ----", false}},
         "\u2550 Score \u2588\u2588\u2588 -"},
        {"letters repeat as they are",
         {{1, "AAAAA \u00e9\u00e9\u00e9\u00e9 ZZZZ", false}},
         "AAAAA \u00e9\u00e9\u00e9\u00e9 ZZZZ"},
        {"a row of blanks only is left out", {{1, "a", false}, {2, "    ", false}, {3, "b", false}}, "a\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(announcement(c.said), c.text) << c.what;
}

TEST(ScreenRows, AFrameOfTheWrongShapeGivesEmptyRows) {
    Frame short_pixels = text_frame();
    short_pixels.pixels.resize(100);
    Frame short_cells = text_frame();
    put(short_cells, 1, 1, "x");
    short_cells.cells.resize(10);
    Frame no_columns = graphics_frame(320);
    no_columns.columns = 0;
    for (const Frame& f : {short_pixels, short_cells, no_columns, Frame{}}) EXPECT_EQ(screen_rows(f), ScreenRows{});
}

TEST(ScreenRowsFeed, SaysWhenTheRowsChangedAndWhenTheyHaveSettled) {
    ScreenRowsFeed feed(3);
    Frame f = text_frame();
    put(f, 1, 1, "one");
    EXPECT_TRUE(feed.frame(f, true).changed);  // the first frame
    EXPECT_EQ(feed.rows().text[0], "one");
    EXPECT_FALSE(feed.frame(f, false).settled);
    // A new picture with the same text (a colour, the cursor) is no change.
    f.cells[0].fg = 4;
    const auto same = feed.frame(f, true);
    EXPECT_FALSE(same.changed);
    EXPECT_FALSE(same.settled);
    EXPECT_TRUE(feed.frame(f, false).settled);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(feed.frame(f, false).settled) << "settles once";

    // Rows that keep changing never settle; then they do, once.
    for (int i = 0; i < 10; ++i) {
        put(f, 2, 1, std::string(1, static_cast<char>('a' + i)));
        const auto step = feed.frame(f, true);
        EXPECT_TRUE(step.changed);
        EXPECT_FALSE(step.settled);
        EXPECT_FALSE(feed.frame(f, false).settled);
    }
    EXPECT_FALSE(feed.frame(f, false).settled);
    EXPECT_TRUE(feed.frame(f, false).settled);
    // A key settles them again, whether it changed them or not.
    feed.touch();
    EXPECT_FALSE(feed.frame(f, false).settled);
    EXPECT_FALSE(feed.frame(f, false).settled);
    EXPECT_TRUE(feed.frame(f, false).settled);
    // A selection that moves is a change.
    Frame list = list_frame();
    put(list, 9, 30,
        "\x11"
        "F");
    EXPECT_TRUE(feed.frame(list, true).changed);
    EXPECT_EQ(feed.rows().selected, row_bit(9));
    put(list, 9, 30, "  ");
    put(list, 11, 30,
        "\x11"
        "F");
    EXPECT_TRUE(feed.frame(list, true).changed);
    EXPECT_EQ(feed.rows().selected, row_bit(11));
}

TEST(ScreenRowsFeed, AMovingPictureIsReadAFewTimesASecondAndOnceStill) {
    ScreenRowsFeed feed(3, 4);  // settles after 3 still frames; reads at most every 4th while moving
    Frame f = graphics_frame(320);
    const auto show = [&](int code) {
        draw(f, 2, 1, code, 15);
        return feed.frame(f, true);
    };
    EXPECT_TRUE(show('a').changed);
    EXPECT_EQ(feed.rows().text[1], "a");
    // A change every frame: read on every 4th.
    std::string seen;
    for (int code = 'b'; code <= 'i'; ++code) seen += show(code).changed ? feed.rows().text[1] : "-";
    EXPECT_EQ(seen, "---e---i");
    // Left unread, then still: read at the first still frame.
    EXPECT_FALSE(show('j').changed);
    EXPECT_EQ(feed.rows().text[1], "i");
    EXPECT_TRUE(feed.frame(f, false).changed);
    EXPECT_EQ(feed.rows().text[1], "j");
    // Left unread, then a dump: read at once.
    EXPECT_FALSE(show('k').changed);
    EXPECT_TRUE(feed.catch_up());
    EXPECT_EQ(feed.rows().text[1], "k");
    EXPECT_FALSE(feed.catch_up());
    // The cursor's underline coming and going changes no row.
    f.cursor = {2, 3, 7, 7};
    for (int i = 0; i < 8; ++i) {
        for (int b = 0; b < 8; ++b) f.pixels[static_cast<std::size_t>((2 * 8 - 1) * 320 + 2 * 8 + b)] = i % 2 ? 15 : 0;
        EXPECT_FALSE(feed.frame(f, true).changed) << i;
    }
    EXPECT_EQ(feed.rows().text[1], "k");
    // A text mode is read at every frame.
    Frame t = text_frame(40);
    for (int code = 'a'; code <= 'c'; ++code) {
        put(t, 1, 1, std::string(1, static_cast<char>(code)));
        EXPECT_TRUE(feed.frame(t, true).changed);
        EXPECT_EQ(feed.rows().text[0], std::string(1, static_cast<char>(code)));
    }
}

}  // namespace
}  // namespace console
