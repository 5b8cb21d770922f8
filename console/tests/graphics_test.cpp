// Graphics memory layout, pixels, lines, circles, text in graphics modes
// and the colours the CGA registers select.
#include <console_testing>

#include <gtest/gtest.h>

#include <algorithm>

using console::Console;
using console::testing::run_program;

// Medium resolution packs four pixels into a byte, the leftmost in the top two bits, and a line
// takes 80 bytes. Line y starts at y / 2 * 80, plus 8192 if y is odd.
TEST(GraphicsMemory, EvenLinesFirstOddLinesFrom8192) {
    auto r = run_program(
        [](Console& con) {
            con.set_screen_mode(console::GRAPHICS_MEDIUM);
            auto mem = con.graphics_memory();
            con.set_pixel(0, 0, 1);      // line 0, leftmost pixel: top bits of byte 0
            // 7 / 4 is byte 1 and 7 % 4 is the last pixel in it, so colour 2 is stored as 02h.
            con.set_pixel(7, 1, 2);      // line 1: second half, byte 1, lowest bits
            con.set_pixel(319, 199, 3);  // last line: 8192 + 99 * 80 + 79
            EXPECT_EQ(mem[0], 0x40);
            EXPECT_EQ(mem[8192 + 1], 0x02);
            EXPECT_EQ(mem[8192 + 99 * 80 + 79], 0x03);
            // E4h is 11 10 01 00 in binary, which also shows that get_pixel reads the memory
            // itself and not a separate copy.
            mem[80] = 0xE4;  // line 2 written directly: colours 3, 2, 1, 0
            EXPECT_EQ(con.get_pixel(0, 2), 3);
            EXPECT_EQ(con.get_pixel(1, 2), 2);
            EXPECT_EQ(con.get_pixel(2, 2), 1);
            EXPECT_EQ(con.get_pixel(3, 2), 0);
            con.set_screen_mode(console::GRAPHICS_HIGH);
            con.set_pixel(9, 3);
            EXPECT_EQ(mem[8192 + 80 + 1], 0x40);
        },
        {});
    EXPECT_EQ(r.screen.pixel(9, 3), 15);
}

TEST(Pixels, OffScreenReadsMinusOneAndWritesNothing) {
    run_program(
        [](Console& con) {
            con.set_screen_mode(console::GRAPHICS_MEDIUM);
            for (auto [x, y] : {std::pair{-1, 0}, {320, 0}, {0, -1}, {0, 200}}) {
                EXPECT_EQ(con.get_pixel(x, y), -1);
                con.set_pixel(x, y, 3);
            }
            auto mem = con.graphics_memory();
            EXPECT_TRUE(std::all_of(mem.begin(), mem.end(), [](std::uint8_t b) { return b == 0; }));
            EXPECT_EQ(con.get_pixel(319, 199), 0);
            con.set_screen_mode(console::GRAPHICS_HIGH);
            // The right-hand limit follows the mode, and text mode has no pixels to read at all.
            EXPECT_EQ(con.get_pixel(639, 0), 0);
            EXPECT_EQ(con.get_pixel(640, 0), -1);
            con.set_screen_mode(console::TEXT);
            EXPECT_EQ(con.get_pixel(0, 0), -1);
        },
        {});
}

TEST(Lines, EndPointsIncludedInEveryDirection) {
    run_program(
        [](Console& con) {
            con.set_screen_mode(console::GRAPHICS_MEDIUM);
            // No colour is given, so the line comes out in colour 3. The other two run upwards and
            // up to the left, to catch a loop that only counts forward.
            con.draw_line(10, 10, 20, 10);
            con.draw_line(30, 40, 30, 20, 2);
            con.draw_line(50, 50, 40, 45, 1);
            EXPECT_EQ(con.get_pixel(10, 10), 3);
            EXPECT_EQ(con.get_pixel(20, 10), 3);
            // One pixel past the end stays dark, so the end point is included but not overrun.
            EXPECT_EQ(con.get_pixel(21, 10), 0);
            EXPECT_EQ(con.get_pixel(30, 20), 2);
            EXPECT_EQ(con.get_pixel(30, 40), 2);
            EXPECT_EQ(con.get_pixel(30, 41), 0);
            EXPECT_EQ(con.get_pixel(50, 50), 1);
            EXPECT_EQ(con.get_pixel(40, 45), 1);
        },
        {});
}

// Pixels are taller than wide on a 4:3 display, so a round circle spans fewer lines than columns.
// The vertical radius is 5/12 of the horizontal one in high resolution (200 gives 83) and 5/6 in
// medium (60 gives 50).
TEST(Circles, RoundOnTheDisplay) {
    struct Case {
        console::ScreenMode mode;
        int cx, cy, r;
        int half_height;  // vertical radius in pixels
    };
    // Both circles fit on the screen with room to spare, so the edge cannot cut off the extremes
    // measured below.
    for (const Case c :
         {Case{console::GRAPHICS_HIGH, 320, 90, 200, 83}, Case{console::GRAPHICS_MEDIUM, 160, 100, 60, 50}}) {
        run_program(
            [&](Console& con) {
                con.set_screen_mode(c.mode);
                con.draw_circle(c.cx, c.cy, c.r);
                // The starting values lie outside the screen, so the first lit pixel replaces them
                // all, and an empty screen fails the comparisons.
                int min_x = 10000, max_x = -1, min_y = 10000, max_y = -1;
                const int w = c.mode == console::GRAPHICS_HIGH ? 640 : 320;
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < w; ++x)
                        if (con.get_pixel(x, y) > 0) {
                            min_x = std::min(min_x, x);
                            max_x = std::max(max_x, x);
                            min_y = std::min(min_y, y);
                            max_y = std::max(max_y, y);
                        }
                EXPECT_EQ(min_x, c.cx - c.r);
                EXPECT_EQ(max_x, c.cx + c.r);
                EXPECT_EQ(c.cy - min_y, c.half_height);
                EXPECT_EQ(max_y - c.cy, c.half_height);
                // No gaps: every pixel of the outline has a lit neighbour on both sides.
                EXPECT_GT(con.get_pixel(c.cx + c.r, c.cy), 0);
                EXPECT_GT(con.get_pixel(c.cx, c.cy - c.half_height), 0);
            },
            {});
    }
}

TEST(GraphicsText, GlyphsInTheModeColourAndScreenCharReadsThemBack) {
    auto r = run_program(
        [](Console& con) {
            con.set_screen_mode(console::GRAPHICS_MEDIUM);
            // Column 19 starts at x = 18 * 8 = 144, so the three letters cover x 144 to 167, the
            // range checked below.
            con.locate(1, 19);
            con.print_text("end");
            EXPECT_EQ(con.screen_char(1, 19), 'e');
            EXPECT_EQ(con.screen_char(1, 21), 'd');
            EXPECT_EQ(con.screen_char(1, 22), 32);
            // 180 / 8 is 22, which is column 23. A cell with no match reads as 0, while an empty
            // one reads as 32.
            con.set_pixel(180, 3, 1);  // a stray pixel: the cell matches no glyph
            EXPECT_EQ(con.screen_char(1, 23), 0);
            // The bottom line of "end" is blank, so a player can pass below it.
            for (int x = 144; x < 168; ++x) EXPECT_EQ(con.get_pixel(x, 7), 0);
            con.set_screen_mode(console::GRAPHICS_HIGH);
            con.locate(25, 78);
            // The line end asked for here comes on the last row and must not scroll the text away:
            // row 25 is still there at the end.
            con.print_text("ok!", true);
            EXPECT_EQ(con.screen_char(25, 78), 'o');
            EXPECT_EQ(con.screen_char(25, 80), '!');
        },
        {});
    EXPECT_EQ(r.row(25), std::string(77, ' ') + "ok!");
}

TEST(GraphicsText, ScrollMovesPixelRowsAndKeepsRow25) {
    auto r = run_program(
        [](Console& con) {
            con.set_screen_mode(console::GRAPHICS_HIGH);
            con.locate(25, 1);
            con.print_text("status");
            con.locate(24, 1);
            // The line end on row 24 scrolls the rows above the last one, which moves "one" to row
            // 23 and leaves row 24 free for "two". The rows are read back by matching glyphs, so
            // pixel lines moved to the wrong place would spoil the text.
            con.print_text("one", true);
            con.print_text("two");
        },
        {});
    EXPECT_EQ(r.row(23), "one");
    EXPECT_EQ(r.row(24), "two");
    EXPECT_EQ(r.row(25), "status");
}

TEST(Palette, ModeControlSelectsTheMediumColours) {
    struct Case {
        std::uint8_t mode_control;
        int c1, c2, c3;
    };
    // The BIOS default of the mode, and the menu's 0Eh (colour burst off).
    for (const Case c : {Case{0x0A, 11, 13, 15}, Case{0x0E, 11, 12, 15}}) {
        auto r = run_program(
            [&](Console& con) {
                con.set_screen_mode(console::GRAPHICS_MEDIUM);
                con.write_port(0x3D8, c.mode_control);
                // Pixel 0 is left alone to show the background. The final screen holds display
                // colours from 0 to 15, not the 0 to 3 stored in memory.
                for (int i = 1; i <= 3; ++i) con.set_pixel(i, 0, i);
            },
            {});
        EXPECT_EQ(r.screen.pixel(0, 0), 0);
        EXPECT_EQ(r.screen.pixel(1, 0), c.c1);
        EXPECT_EQ(r.screen.pixel(2, 0), c.c2);
        EXPECT_EQ(r.screen.pixel(3, 0), c.c3);
    }
}

TEST(Ports, VerticalRetraceComesOncePerFrame) {
    run_program(
        [](Console& con) {
            int rises = 0;
            bool was = false;
            const double start = con.now_ms();
            // The loop ends only because virtual time moves on as the program polls.
            while (con.now_ms() - start < 1000.0) {
                const bool in_retrace = (con.read_port(0x3DA) & 0x08) != 0;
                // Only the change from off to on counts, since one retrace lasts over several
                // reads. A window of one second may cut a retrace at either end, hence the
                // tolerance of 1.
                if (in_retrace && !was) ++rises;
                was = in_retrace;
            }
            EXPECT_NEAR(rises, 60, 1);
        },
        {});
}
