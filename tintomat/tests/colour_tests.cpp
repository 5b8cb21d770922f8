// The colour screen: where its items stand in which colours, the markers,
// the colour keys and the blink switch.
#include "tintomat_test_util.h"

using namespace tintomat_test;

namespace {

// ---------------------------------------------------------- colour screen

// The heading and the legend in bright white, the sample sentence in the
// start combination and the separator line in white, in both widths.
TEST(TintomatColourScreen, FixedItemsTakeTheirColours) {
    // The start combination is foreground 7 on background 0, so its attribute byte is 7 + 16 * 0 =
    // 7. The separator has the same 7 because it is drawn in fixed white.
    for (int width : {40, 80}) {
        SCOPED_TRACE(width);
        const Snapshot s = run(screen_of(width)).screen;
        const int half = width / 2;
        const int first_typing_row = width == 40 ? 20 : 19;
        EXPECT_EQ(s.columns, width);
        // The program takes (width - 11 + 1) / 2 for the 11 letters of the heading: 30 / 2 = 15 in
        // 40 columns and 70 / 2 = 35 in 80.
        const int heading = width == 40 ? 15 : 35;
        for (int col = heading; col < heading + 11; ++col) EXPECT_EQ(s.attr_at(1, col), 15) << col;
        for (int row = 9; row <= 14; ++row) EXPECT_EQ(s.attr_at(row, half - 6), 15) << row;
        for (int col = 1; col <= width; ++col) {
            EXPECT_EQ(s.attr_at(first_typing_row - 1, col), 7) << col;
            EXPECT_EQ(s.attr_at(17, col), 7) << col;
        }
    }
}

TEST(TintomatColourScreen, ChartEntriesHaveTheirNamesSwatchesAndNumbers) {
    // Colours i and i + 8 share a pair of rows, so the name row is 2 * (colour mod 8) + 1: colour
    // 13 stands on row 11. The right half starts at 40 - 13 + 1 = 28 or 80 - 28 + 1 = 53. Colours
    // 1 and 7 are left out, since after F4 the markers cover part of their swatches.
    const struct {
        int width, colour, row, col;
        const char* name;
        int swatch;
    } cases[] = {
        {40, 0, 1, 1, "black", 7},
        {40, 5, 11, 1, "magenta", 5},
        {40, 8, 1, 28, "gray", 9},
        {40, 13, 11, 28, "lt magenta", 3},
        {40, 15, 15, 28, "brt white", 4},
        {40, 12, 9, 28, "lt red", 7},
        {80, 0, 1, 1, "black", 22},
        {80, 5, 11, 1, "magenta", 20},
        {80, 8, 1, 53, "gray", 24},
        {80, 13, 11, 53, "light magenta", 15},
        {80, 15, 15, 53, "bright white", 16},
        {80, 12, 9, 53, "lt red", 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.name);
        // F4 takes the background marker off black (the foreground's stands on white).
        const Snapshot s = run(screen_of(c.width) + "<F4>").screen;
        const std::string name = c.name;
        const int len = static_cast<int>(name.size());
        // For "lt red" in 80 columns this is 53 + 6 + 22 - 1 = 80, the edge of the screen.
        const int last = c.col + len + c.swatch - 1;
        EXPECT_EQ(cells(s, c.row, c.col, len), name);
        EXPECT_EQ(s.attr_at(c.row, c.col), 7);
        EXPECT_EQ(s.char_at(c.row, c.col + len), right_half);
        for (int col = c.col + len; col <= last; ++col) {
            // The first swatch cell is the half block checked above, so full blocks are expected
            // only after it, while the colour holds for both.
            if (col > c.col + len) {
                EXPECT_EQ(s.char_at(c.row, col), full) << col;
            }
            EXPECT_EQ(s.attr_at(c.row, col), c.colour) << col;
        }
        // Left entries must stop short of the right half, and right entries must fill the row
        // exactly to its end.
        if (c.col == 1) {
            EXPECT_EQ(s.char_at(c.row, last + 1), ' ');
        } else {
            EXPECT_EQ(last, c.width);
        }
        // The bar row: the number cut out at its start, then solid blocks.
        const std::string digits = std::to_string(c.colour);
        const int ndigits = static_cast<int>(digits.size());
        EXPECT_EQ(cells(s, c.row + 1, c.col, ndigits), digits);
        // The number 0 is printed in white, since black digits on black could not be read. The
        // blocks after it keep attribute 0.
        EXPECT_EQ(s.attr_at(c.row + 1, c.col), c.colour == 0 ? 7 : c.colour);
        for (int col = c.col + ndigits; col <= last; ++col) {
            EXPECT_EQ(s.char_at(c.row + 1, col), full) << col;
            EXPECT_EQ(s.attr_at(c.row + 1, col), c.colour) << col;
        }
    }
}

TEST(TintomatColourScreen, MarkersStandOnTheirColoursAndSideBySideWhenEqual) {
    // A left-half marker stands at name length + 2, a right-half one at 53 or 28 + name length +
    // 1: "gray" gives 53 + 4 + 1 = 58. When both colours are equal the background marker moves two
    // cells on, as from 7 to 9 on white.
    const struct {
        int width;
        std::string keys;
        Marker f, b;
    } cases[] = {
        {80, "", {15, 7}, {1, 7}},
        {80, "<F3>", {1, 58}, {1, 7}},  // gray, right half
        {40, "<F3>", {1, 33}, {1, 7}},
        {80, repeat(8, "<F3>"), {15, 66}, {1, 7}},  // bright white
        {40, repeat(8, "<F3>"), {15, 38}, {1, 7}},  // brt white: the last two cells
        {80, "<Alt-F3>", {13, 7}, {1, 7}},          // brown
        {80, repeat(7, "<F4>"), {15, 7}, {15, 9}},  // both white
        {40, repeat(7, "<F4>"), {15, 7}, {15, 9}},
        {40, "<Alt-F3><Alt-F3>" + repeat(3, "<Alt-F4>"), {11, 9}, {11, 11}},  // both magenta
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.keys);
        const Snapshot s = run(screen_of(c.width) + c.keys).screen;
        expect_marker(s, c.f, 'F');
        expect_marker(s, c.b, 'B');
    }
}

TEST(TintomatColourScreen, MovingAMarkerAwayLeavesTheSwatchWhole) {
    // From both on white: the background moves on, then the foreground.
    const Snapshot b_moved = run("n8" + repeat(7, "<F4>") + "<F4>").screen;
    // Only the F at columns 7 and 8 may remain on white. The wide swatch ends at column 27, so the
    // 19 cells from column 9 must be full blocks again.
    expect_marker(b_moved, {15, 7}, 'F');
    expect_blocks(b_moved, 15, 9, 19, 7);
    expect_marker(b_moved, {1, 7}, 'B');
    expect_blocks(b_moved, 1, 9, 19, 0);

    // Here the B has to slide from column 9 back to 7 once the F is gone. The program therefore
    // blanks four cells on the left half, not two, or the old B would stay behind.
    const Snapshot f_moved = run("n8" + repeat(7, "<F4>") + "<F3>").screen;
    expect_marker(f_moved, {15, 7}, 'B');
    expect_blocks(f_moved, 15, 9, 19, 7);
    expect_marker(f_moved, {1, 58}, 'F');
    expect_blocks(f_moved, 1, 60, 21, 8);

    // Two cells are enough to blank on the right half, because the background stays within 0 to 7
    // and never puts a marker there.
    const Snapshot right = run("n4<F3><F3>").screen;  // off gray onto lt blue
    expect_blocks(right, 1, 33, 8, 8);
    expect_marker(right, {3, 36}, 'F');
}

TEST(TintomatColourScreen, ColourKeysWrapAndShowTheAttribute) {
    // The value is foreground + 16 * background + 8 * blink, with blink 0 or 16. Thus "28" is 8 +
    // 16 * 2 = 40, and "FF" is 15 + 112 + 128 = 255.
    const struct {
        std::string keys;
        const char* attr;
        int value;
    } cases[] = {
        {"", "07", 0x07},
        {"<F5>", "87", 0x87},
        {"<F5><F5>", "07", 0x07},
        {"<Alt-F3>", "06", 0x06},
        {repeat(9, "<F3>"), "00", 0x00},      // 15 goes on to 0
        {repeat(8, "<Alt-F3>"), "0F", 0x0F},  // ... and 0 back to 15
        {"<Alt-F4>", "77", 0x77},             // 0 back to 7
        {repeat(8, "<F4>"), "07", 0x07},      // 7 goes on to 0
        {"<F3><F4><F4>", "28", 0x28},
        {repeat(8, "<F3>") + "<Alt-F4><F5>", "FF", 0xFF},
    };
    for (int width : {40, 80}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(width) + " " + c.keys);
            const auto r = run(screen_of(width) + c.keys);
            const Snapshot& s = r.screen;
            const int half = width / 2;
            EXPECT_EQ(cells(s, 4, half - 3, 7), std::string("Attr ") + c.attr);
            EXPECT_EQ(s.attr_at(4, half - 3), 15);
            for (int row = 5; row <= 7; ++row) EXPECT_EQ(s.attr_at(row, half - 4), c.value) << row;
            EXPECT_EQ(s.attr_at(17, 1), c.value);
            // This is the last cell of the sentence's padding. In 40 columns the first 40
            // characters fill row 17 and the rest goes to row 18; in 80 columns it all fits row
            // 17.
            EXPECT_EQ(s.attr_at(width == 40 ? 18 : 17, width), c.value);
            EXPECT_EQ(beeps(r), 0);
        }
    }
}

TEST(TintomatColourScreen, ColourChangeRecoloursOnlyTheCursorCellUntilF2) {
    const Snapshot changed = run("n8<Right><F3><F4>").screen;
    // Foreground 8 on background 1 gives 8 + 16 = 0x18. The program reads the character under the
    // cursor and prints it again, so the letter must survive the new colours.
    EXPECT_EQ(changed.attr_at(19, 2), 0x18);
    EXPECT_EQ(changed.char_at(19, 2), 'h');
    EXPECT_EQ(changed.attr_at(19, 1), 0x07);
    EXPECT_EQ(changed.attr_at(19, 3), 0x07);
    EXPECT_EQ(changed.attr_at(25, 80), 0x07);

    const Snapshot redrawn = run("n8<Right><F3><F4><F2>").screen;
    // F2 has to repaint all of rows 19 to 25 in the new combination, but not the separator on row
    // 18.
    for (int row = 19; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(redrawn.attr_at(row, col), 0x18) << row << "," << col;
    EXPECT_EQ(redrawn.attr_at(18, 1), 0x07);
}

TEST(TintomatColourScreen, BlinkIsSetAndClearedOverTheWholeAreaKeepingColours) {
    for (int width : {40, 80}) {
        SCOPED_TRACE(width);
        const int first = width == 40 ? 20 : 19;
        // Text in two combinations, the cursor left at the start of row 2 of the area.
        const auto r = run(screen_of(width) + "ab<F3><F4>cd<Enter><snap:before><F5><snap:on><F5><snap:off>");
        const Snapshot& before = r.snaps.at("before");
        const Snapshot& on = r.snaps.at("on");
        const Snapshot& off = r.snaps.at("off");
        EXPECT_EQ(before.attr_at(first, 1), 0x07);
        EXPECT_EQ(before.attr_at(first, 3), 0x18);
        for (int row = first; row <= 25; ++row) {
            for (int col = 1; col <= width; ++col) {
                const bool cursor_cell = row == first + 1 && col == 1;
                // Enter moved the cursor here without repainting the cell. F5 prints it again in
                // the current 0x18 before the blink bits are changed, so its earlier attribute
                // cannot serve as the expected one.
                const int was = cursor_cell ? 0x18 : before.attr_at(row, col);
                // Only bit 7 may differ: 0x07 becomes 0x87 and 0x18 becomes 0x98, and the second
                // F5 must bring both back.
                ASSERT_EQ(on.attr_at(row, col), was | 0x80) << row << "," << col;
                ASSERT_EQ(off.attr_at(row, col), was) << row << "," << col;
            }
        }
        EXPECT_EQ(on.attr_at(first - 1, 1), 0x07);  // the separator above stays as it was
        EXPECT_EQ(on.attr_at(17, 1), 0x98);         // the sample sentence shows the blink itself
    }
}

TEST(TintomatColourScreen, BlinkGoesToTheTextMemoryTheEquipmentByteNames) {
    // The two bits of 0x30 decide: both set means monochrome, as in 0xF0, while 0x2F has just one
    // of them and counts as colour. The monochrome field sets where the console's text really is,
    // apart from what the byte says.
    const struct {
        int equipment;
        bool monochrome;
        bool blinks;
    } cases[] = {
        {0x00, false, true},  {0x10, false, true}, {0x20, false, true},
        {0x2F, false, true},  {0x30, true, true},  // monochrome: text at B000h
        {0x30, false, false},                      // the byte says monochrome but the text is at B800h: nothing blinks
        {0xF0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equipment);
        const int equipment = c.equipment;
        const auto entry = [equipment](console::Console& con) {
            // The byte is written before the program starts, so that it is in place whenever the
            // program reads it.
            con.write_memory_byte(0, 0x410, static_cast<std::uint8_t>(equipment));
            run_tintomat(con);
        };
        const auto r = run_program(entry, {.keys = "n8<Right><F5>", .monochrome = c.monochrome});
        EXPECT_EQ(r.screen.attr_at(19, 2), 0x87);  // the cursor cell, redrawn in the combination
        // This cell and the last one of the area change only through the direct memory writes, so
        // they show whether those reached the visible text. The cursor cell is printed and blinks
        // either way.
        EXPECT_EQ(r.screen.attr_at(19, 1) >= 0x80, c.blinks);
        EXPECT_EQ(r.screen.attr_at(25, 80) >= 0x80, c.blinks);
    }
}

}  // namespace
