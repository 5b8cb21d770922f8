// Print rules, number format, modes and colours.
#include <console_testing>

#include <gtest/gtest.h>

#include <string>

using console::Console;
using console::testing::run_program;

namespace {

// Plays a program to its end with the given key script and hands back the final screen and the
// trace. Only the keys are set here; a test that needs another option calls run_program itself.
console::testing::RunResult run(const console::ProgramEntry& entry, std::string keys = "") {
    return run_program(entry, {.keys = std::move(keys)});
}

}  // namespace

TEST(Print, WrapsAfterTheLastColumnAndALineEndThereMovesOneRow) {
    auto r = run([](Console& con) {
        con.print_text(std::string(80, 'a'));
        EXPECT_EQ(con.current_row(), 1);  // the cursor waits behind the last column
        con.print_text("b");
        EXPECT_EQ(con.current_row(), 2);
        con.locate(5, 1);
        // Column 80 leaves the cursor waiting on row 5, so the line end uses up that pending wrap:
        // "d" lands on row 6, where wrapping first and then ending the line would put it on row 7.
        con.print_text(std::string(80, 'c'), true);  // line end right after column 80
        con.print_text("d");
    });
    EXPECT_EQ(r.row(1), std::string(80, 'a'));
    EXPECT_EQ(r.row(2), "b");
    EXPECT_EQ(r.row(5), std::string(80, 'c'));
    EXPECT_EQ(r.row(6), "d");
}

TEST(Print, FortyColumnsWrapAtForty) {
    auto r = run([](Console& con) {
        con.set_width(40);
        con.print_text(std::string(41, 'x'));
    });
    EXPECT_EQ(r.row(1), std::string(40, 'x'));
    EXPECT_EQ(r.row(2), "x");
}

TEST(Print, RowsOneToTwentyFourScrollAndRowTwentyFiveStays) {
    auto r = run([](Console& con) {
        con.locate(25, 1);
        con.print_text("bottom");
        con.locate(1, 1);
        for (int i = 1; i <= 24; ++i) con.print_text("line " + std::to_string(i), true);
        // Now on row 24 after a scroll: "line 1" has gone.
        EXPECT_EQ(con.current_row(), 24);
        con.print_text("last");
    });
    EXPECT_EQ(r.row(1), "line 2");
    EXPECT_EQ(r.row(23), "line 24");
    EXPECT_EQ(r.row(24), "last");
    EXPECT_EQ(r.row(25), "bottom");
}

TEST(Print, ALineEndOnRowTwentyFiveDoesNotScroll) {
    auto r = run([](Console& con) {
        con.print_text("top");
        con.locate(25, 18);
        con.print_text("start", true);
        EXPECT_EQ(con.current_row(), 25);
        EXPECT_EQ(con.current_col(), 1);
        con.locate(25, 80);
        // Neither this cell nor the line end above may scroll, or "top" would leave row 1. The
        // expected row adds up to 80 cells: 17 blanks, "start", 57 blanks and "z".
        con.print_text("z");  // the last cell of the screen
    });
    EXPECT_EQ(r.row(1), "top");
    EXPECT_EQ(r.row(25), "                 start" + std::string(57, ' ') + "z");
}

TEST(Print, ControlCodesHaveNoGlyphsOtherCodesDo) {
    auto r = run([](Console& con) {
        // "B" is a literal of its own because it is a hex digit and would otherwise be read as
        // part of the \x7F escape.
        con.print_text(std::string("A\x01\x1B\x7F") + "B", true);
        con.print_text("\x07");       // the bell beeps, prints nothing
        con.print_text("\tT", true);  // tab to column 9
        con.print_text("one\rtwo");   // carriage return ends the line
        // Built by count, since a "\0" literal would convert to an empty string. The cell checked
        // is column 4, right behind "two".
        con.print_text(std::string(1, '\0'));
    });
    EXPECT_EQ(r.row(1), "A☺←⌂B");
    EXPECT_EQ(r.row(2), "        T");
    EXPECT_EQ(r.row(3), "one");
    EXPECT_EQ(r.row(4), "two");
    EXPECT_EQ(r.screen.char_at(4, 4), 0);
    EXPECT_NE(std::find(r.trace.begin(), r.trace.end(), "beep"), r.trace.end());
}

// An attribute is background * 16 + foreground, so 14 on 1 gives 0x1E. Foreground 18 is colour 2
// plus blink, which goes to the top bit: 0x80 + 0x10 + 2 = 0x92. Setting the third value alone
// changes neither.
TEST(Print, CellsTakeTheCurrentColoursWithBlink) {
    auto r = run([](Console& con) {
        con.set_colour(14, 1);
        con.print_text("a");
        con.set_colour(16 + 2);  // foreground alone keeps the background
        con.print_text("b");
        con.set_colour({}, {}, 4);
        con.print_text("c");
    });
    EXPECT_EQ(r.screen.attr_at(1, 1), 0x1E);
    EXPECT_EQ(r.screen.attr_at(1, 2), 0x92);
    EXPECT_EQ(r.screen.attr_at(1, 3), 0x92);
}

// Up to seven digits are written out, so 9999999 stays plain and 1e7 takes an exponent. A minus
// sign takes the place of the leading blank, and no zero stands before the point. print_number
// adds a blank behind the number, seen between "-7" and "|".
TEST(Numbers, BasicFormat) {
    struct Case {
        float x;
        const char* text;
    };
    const Case cases[] = {
        {0, " 0"},
        {5, " 5"},
        {-3, "-3"},
        {20, " 20"},
        {0.5f, " .5"},
        {-0.25f, "-.25"},
        {0.1f, " .1"},
        {1.5f, " 1.5"},
        {123456.7f, " 123456.7"},
        {9999999, " 9999999"},
        {1e7f, " 1E+07"},
        {-2.5e9f, "-2.5E+09"},
        {0.001f, " .001"},
        {1.5e-8f, " 1.5E-08"},
        {1.0f / 3, " .3333333"},
        {181, " 181"},
    };
    for (const auto& c : cases) EXPECT_EQ(Console::number_text(c.x), c.text) << c.x;
    auto r = run([](Console& con) {
        con.print_number(-7);
        con.print_text("|");
        con.print_number(12, true);
    });
    EXPECT_EQ(r.row(1), "-7 | 12");
}

// In graphics the width picks the mode: 40 keeps medium, 80 switches to high. Going back to text
// from medium keeps 40 columns until set_width asks for 80.
TEST(Modes, WidthsAndGraphicsTextGrids) {
    auto r = run([](Console& con) {
        EXPECT_EQ(con.columns(), 80);
        con.set_screen_mode(console::GRAPHICS_MEDIUM);
        EXPECT_EQ(con.columns(), 40);
        con.set_width(40);
        EXPECT_EQ(con.screen_mode(), console::GRAPHICS_MEDIUM);
        con.set_width(80);
        EXPECT_EQ(con.screen_mode(), console::GRAPHICS_HIGH);
        con.set_screen_mode(console::GRAPHICS_MEDIUM);
        con.set_screen_mode(console::TEXT);
        EXPECT_EQ(con.columns(), 40);
        con.set_width(80);
        EXPECT_EQ(con.columns(), 80);
    });
    EXPECT_EQ(r.screen.width, 640);
}

TEST(Modes, WidthChangeKeepsTheColoursModeChangeResetsThem) {
    auto r = run([](Console& con) {
        con.set_colour(15, 1, 4);
        con.set_width(40);
        con.print_text("w");
        // The low four bits of the colour select port hold the border colour, which the width
        // change must keep as well.
        EXPECT_EQ(con.read_port(0x3D9) & 15, 4);
        // The mode is text already, yet setting it again still resets the colours to 0x07.
        con.set_screen_mode(console::TEXT);
        con.print_text("m");
    });
    EXPECT_EQ(r.screen.attr_at(1, 1), 0x07);
    auto w = run([](Console& con) {
        con.set_colour(15, 1);
        con.set_width(40);
        con.print_text("w");
    });
    EXPECT_EQ(w.screen.attr_at(1, 1), 0x1F);
}

TEST(Memory, EquipmentByteAndTextCellsAtB800) {
    auto r = run([](Console& con) {
        EXPECT_EQ((con.read_memory_byte(0, 0x410) >> 4) & 3, 2);
        con.locate(2, 3);
        con.set_colour(10, 4);
        con.print_text("Q");
        // Each cell takes two bytes, character then attribute. Row 2, column 3 is cell 80 + 2
        // counted from zero, so its character is at offset 164 and its attribute at 165.
        EXPECT_EQ(con.read_memory_byte(0xB800, (80 + 2) * 2), 'Q');
        EXPECT_EQ(con.read_memory_byte(0xB800, (80 + 2) * 2 + 1), 0x4A);
        con.write_memory_byte(0xB800, 0, 'Z');
        con.write_memory_byte(0xB800, 1, 0x9F);
    });
    EXPECT_EQ(r.row(1), "Z");
    EXPECT_EQ(r.screen.attr_at(1, 1), 0x9F);
}

TEST(Memory, MonochromeOptionPutsTextAtB000) {
    auto r = run_program(
        [](Console& con) {
            // Bits 4 and 5 of the equipment byte give the initial video mode: 3 for monochrome, 2
            // for 80-column colour.
            EXPECT_EQ((con.read_memory_byte(0, 0x410) >> 4) & 3, 3);
            con.print_text("mono");
            EXPECT_EQ(con.read_memory_byte(0xB000, 0), 'm');
            EXPECT_EQ(con.read_memory_byte(0xB800, 0), 0);
            con.write_memory_byte(0xB000, 2, 'O');
        },
        {.monochrome = true});
    EXPECT_EQ(r.row(1), "mOno");
}

TEST(Random, FractionsInRangeAndTheSameEveryRun) {
    std::vector<float> first, second;
    run([&](Console& con) {
        for (int i = 0; i < 1000; ++i) first.push_back(con.random_fraction());
    });
    run([&](Console& con) {
        for (int i = 0; i < 1000; ++i) second.push_back(con.random_fraction());
    });
    EXPECT_EQ(first, second);
    for (float f : first) {
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    // Every sixth of the range gets its share (a die from floor(6r)).
    int counts[6] = {};
    // The index stays within 0 to 5 only for fractions from 0 up to but not including 1. An even
    // spread of 1000 draws gives about 167 a face, so the bound of 120 leaves room for chance.
    for (float f : first) ++counts[static_cast<int>(f * 6)];
    for (int c : counts) EXPECT_GT(c, 120);
}
