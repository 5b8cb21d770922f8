// The colour tester, run in-process on a headless console with key scripts.
// Cells and attributes are read from the screen the run left or from snaps.
#include "tintomat.h"

#include <console_testing>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using console::Snapshot;
using console::testing::RunResult;
using console::testing::run_program;

// Code page 437 values kept as int for comparison with char_at. As plain char, '\xDB' would be
// negative wherever char is signed and would not equal 0xDB.
constexpr int hline = 0xC4, vline = 0xB3, full = 0xDB, right_half = 0xDE, triangle = 0x11;

// Plays the key script against the program. An empty script leaves the title screen, which the
// title tests read.
RunResult run(const std::string& keys) { return run_program(run_tintomat, {.keys = keys}); }

// The characters of n cells from (row, col), as bytes.
std::string cells(const Snapshot& s, int row, int col, int n) {
    // The cast to char lets codes above 127 compare equal to literals such as "\xDB". A count of
    // zero or less gives an empty string.
    std::string out;
    for (int k = 0; k < n; ++k) out += static_cast<char>(s.char_at(row, col + k));
    return out;
}

// Repeats the whole script piece and not single characters, so repeat(3, "<F3>") is three key
// presses. It also builds plain text, and a count of zero or less gives an empty string.
std::string repeat(int n, const std::string& keys) {
    std::string out;
    for (int k = 0; k < n; ++k) out += keys;
    return out;
}

// Counts the trace entries that are exactly "beep" over the whole run, so a beep from any earlier
// key in the script is included.
int beeps(const RunResult& r) { return static_cast<int>(std::count(r.trace.begin(), r.trace.end(), "beep")); }

std::string trimmed(std::string_view text) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Only trailing blanks have been cut. Leading ones stay, because they give the column at which
    // a text starts. A text of blanks alone comes out empty.
    return s;
}

// The leading blanks belong to the expected text, since the tests compare it with a whole row read
// from column 1.
const std::string width_prompt = "          Enter display width to use (40/80/Any function key exits)";
const std::string yn_prompt = "Do you want to see the instructions or quit? (Y/N/Q)";

// The colour screen in 40 or 80 columns, straight from the title.
std::string screen_of(int width) { return width == 40 ? "n4" : "n8"; }

// ---------------------------------------------------------------- rules

TEST(TintomatRules, BoxSidesChangeAfterTheCorners) {
    // Going round a box of sides 40, 8, 40 and 8, the numbers end at 40, 48, 88 and 96. The cases
    // take the first and the last number of every side, where an error of one would show.
    const struct { int i, side; } cases[] = {{1, 1}, {40, 1}, {41, 2}, {48, 2}, {49, 3}, {88, 3}, {89, 4}, {96, 4}};
    for (const auto& c : cases) EXPECT_EQ(tintomat::box_side(c.i, 8, 40), c.side) << c.i;
}

TEST(TintomatRules, AttributeBytesInHexadecimal) {
    // Blink is passed as 0 or 16 and multiplied by 8, so {7, 0, 16} gives 7 + 128 = 0x87. The case
    // of all zeros checks that two digits come out even though the conversion loop makes none.
    const struct { int fg, bg, blink; const char* hex; } cases[] = {
        {7, 0, 0, "07"}, {7, 0, 16, "87"}, {0, 0, 0, "00"}, {15, 0, 0, "0F"}, {8, 1, 0, "18"}, {15, 7, 16, "FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(tintomat::attribute_hex(tintomat::attribute_byte(c.fg, c.bg, c.blink)), c.hex);
}

// ---------------------------------------------------------------- title

struct Box {
    // h and w are distances between opposite edges, not counts of cells: the bottom edge is at top
    // + h and the right edge at left + w. The first box covers rows 4 to 12 and columns 20 to 60.
    int top, left, h, w, colour;
};
// From the outermost inwards, each box lies one row and two columns inside the one before. The
// second ends at column 22 + 36 = 58, two short of the first at 60, which leaves column 59 for its
// trailing blank.
const Box boxes[] = {{4, 20, 8, 40, 2}, {5, 22, 6, 36, 4}, {6, 24, 4, 32, 14}, {7, 26, 2, 28, 5}};

TEST(TintomatTitle, BoxesHaveTheirCornersEdgesAndBlankedNeighbours) {
    const auto r = run("");
    const Snapshot& s = r.screen;
    EXPECT_EQ(cells(s, 2, 29, 19), "Kelvantix Presents:");
    EXPECT_EQ(s.attr_at(2, 29), 9);
    for (const Box& b : boxes) {
        SCOPED_TRACE("box at column " + std::to_string(b.left));
        const int right = b.left + b.w, bottom = b.top + b.h;
        // The four corners come first, then the two end cells of every edge. An edge that starts
        // late, stops early or runs over a corner fails at one of these.
        const struct { int row, col, ch; } pieces[] = {
            {b.top, b.left, 0xDA},        {b.top, right, 0xBF},     {bottom, right, 0xD9},
            {bottom, b.left, 0xC0},       {b.top, b.left + 1, hline}, {b.top, right - 1, hline},
            {bottom, b.left + 1, hline},  {bottom, right - 1, hline}, {b.top + 1, right, vline},
            {bottom - 1, right, vline},   {b.top + 1, b.left, vline}, {bottom - 1, b.left, vline},
        };
        for (const auto& p : pieces) {
            EXPECT_EQ(s.char_at(p.row, p.col), p.ch) << p.row << "," << p.col;
            EXPECT_EQ(s.attr_at(p.row, p.col), b.colour) << p.row << "," << p.col;
        }
        // The trailing blank of the right-hand pieces and of the left edge
        // writes a blank in the box colour beside them.
        for (int row = b.top; row <= bottom; ++row) {
            // For an inner box this is the one column between its right edge and the next box's
            // edge, so the blank must not damage that edge.
            EXPECT_EQ(s.char_at(row, right + 1), ' ') << row;
            EXPECT_EQ(s.attr_at(row, right + 1), b.colour) << row;
        }
        // The corner rows are left out here, because the cell beside a left corner holds a
        // horizontal line and not a blank.
        for (int row = b.top + 1; row < bottom; ++row) {
            EXPECT_EQ(s.char_at(row, b.left + 1), ' ') << row;
            // The innermost box has its left edge at 26 and a single inner row, 8. The title
            // starts there at column 27, so that cell is still blank but has the title's colour.
            if (b.colour != 5) {  // the title overprints the innermost
                EXPECT_EQ(s.attr_at(row, b.left + 1), b.colour) << row;
            }
        }
    }
    // Outside the outer box nothing was written: the cleared colour remains.
    EXPECT_EQ(s.attr_at(4, 19), 7);
}

TEST(TintomatTitle, NonBlankTitleCharactersTakeColoursOneToFifteen) {
    const Snapshot s = run("").screen;
    // The text has 27 characters, 15 of them not blank: two, eleven and two. That is why the
    // colours come out at exactly 1 to 15 with none left over.
    const std::string title = "    !! HUEGLIMMERO !!      ";
    EXPECT_EQ(cells(s, 8, 27, 27), title);
    std::vector<int> colours;
    for (int col = 27; col < 27 + 27; ++col)
        if (s.char_at(8, col) != ' ') colours.push_back(s.attr_at(8, col));
    std::vector<int> expected(15);
    for (int k = 0; k < 15; ++k) expected[static_cast<std::size_t>(k)] = k + 1;
    EXPECT_EQ(colours, expected);
    EXPECT_EQ(s.attr_at(8, 27), 1);   // leading blanks use colour 1 without using it up
    // A blank takes the colour that the next visible character will have and does not advance it.
    // The two marks before this one used 1 and 2, so the blank and the "H" after it both have 3.
    EXPECT_EQ(s.attr_at(8, 33), 3);   // the blank after "!!"
}

TEST(TintomatTitle, IsDrawnTheSameAfterF10) {
    // The script changes the combination and types a character before it returns, so anything the
    // colour screen leaves behind would show up in the second snapshot.
    const auto r = run("<snap:first>n8<F3><F4>x<F10><snap:again>");
    // Stops the test when a snapshot was not taken, since at() below would throw on the missing
    // name.
    ASSERT_TRUE(r.snaps.count("first") && r.snaps.count("again"));
    const Snapshot& a = r.snaps.at("first");
    const Snapshot& b = r.snaps.at("again");
    EXPECT_EQ(b.columns, 80);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            EXPECT_EQ(a.char_at(row, col), b.char_at(row, col)) << row << "," << col;
            EXPECT_EQ(a.attr_at(row, col), b.attr_at(row, col)) << row << "," << col;
        }
}

// ------------------------------------------------------------- questions

TEST(TintomatQuestions, EachKeyAtTheFirstQuestion) {
    // The outcome is named by a word and tested below by what is on screen and whether a program
    // was chained to. Both letter cases count, and a key without meaning must bring the question
    // back.
    const struct {
        const char* keys;
        const char* outcome;  // "page 1", "width", "out", "again"
    } cases[] = {
        {"Y", "page 1"}, {"y", "page 1"}, {"N", "width"}, {"n", "width"}, {"Q", "out"},
        {"q", "out"},    {"x", "again"},  {"<Enter>", "again"}, {"<F1>", "again"}, {"<Esc>", "again"},
        {"<Alt-x>", "again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto r = run(c.keys);
        const std::string outcome = c.outcome;
        if (outcome == "out") {
            EXPECT_EQ(r.chained_to, "return");
            EXPECT_NE(std::find(r.trace.begin(), r.trace.end(), "chain return"), r.trace.end());
            EXPECT_EQ(cells(r.screen, 2, 29, 9), "Kelvantix");  // left at once, from the title
            // A run that quits has a chained program, so it must skip the check below that there
            // is none.
            continue;
        }
        EXPECT_EQ(r.chained_to, "");
        if (outcome == "page 1") {
            EXPECT_EQ(r.row(1), std::string(33, ' ') + "Hueglimmero");
        } else if (outcome == "width") {
            // Answering no puts the width question on row 23 of the title screen itself. The title
            // text still on row 2 shows that the screen was not cleared.
            EXPECT_EQ(r.row(23), width_prompt);
            EXPECT_EQ(cells(r.screen, 2, 29, 9), "Kelvantix");
        } else {
            // The question has 52 characters, so centring it leaves (80 - 52) / 2 = 14 blanks and
            // its first letter stands in column 15.
            EXPECT_EQ(r.row(23), std::string(14, ' ') + yn_prompt);
            EXPECT_EQ(r.screen.attr_at(23, 15), 15);
        }
    }
}

TEST(TintomatQuestions, InstructionPagesLeadToTheWidthPromptOnRows23And21) {
    // Enter on page 1 goes straight to the width question and leaves that page in view. Any of the
    // other keys tried here shows page 2 first, with the question on row 21. <Alt-013> enters
    // character 13 and so acts as Enter.
    const struct {
        const char* keys;
        int page;        // the page left on screen
        int prompt_row;
    } cases[] = {
        {"y<Enter>", 1, 23}, {"yx", 2, 21}, {"y<F5>", 2, 21}, {"y<Esc>", 2, 21}, {"y<Space>", 2, 21},
        {"y<Alt-013>", 1, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto r = run(c.keys);
        EXPECT_EQ(r.row(c.prompt_row), width_prompt);
        EXPECT_TRUE(r.screen.char_at(c.prompt_row, 1) == ' ');
        if (c.page == 1) {
            // Row 22 is checked because the question has replaced the last line of the page, which
            // stood on row 23.
            EXPECT_EQ(r.row(22), "    F10 exits back to this screen.");
        } else {
            EXPECT_EQ(r.row(3), trimmed(tintomat::instruction_page_2[0]));
            // Page 1 has its heading on row 1, so an empty row here shows that the screen was
            // cleared between the pages.
            EXPECT_EQ(r.row(1), "");
        }
    }
}

TEST(TintomatQuestions, PagesShowTheirTextsOnTheirRows) {
    const auto r = run("y<snap:one>x<snap:two>");
    const Snapshot& one = r.snaps.at("one");
    EXPECT_EQ(one.row(1), std::string(33, ' ') + "Hueglimmero");
    EXPECT_EQ(one.row(2), "");
    // The 21 texts of page 1 stand on rows 3 to 23, so a row shows the text with index row - 3.
    // Blank entries in the list keep their row.
    for (int row = 3; row <= 23; ++row)
        EXPECT_EQ(one.row(row), trimmed(tintomat::instruction_page_1[static_cast<std::size_t>(row - 3)])) << row;
    EXPECT_EQ(one.row(24), "");
    // The first text begins with two blanks, so column 3 holds its first visible letter.
    EXPECT_EQ(one.attr_at(3, 3), 15);

    const Snapshot& two = r.snaps.at("two");
    const auto& p2 = tintomat::instruction_page_2;
    // The row numbers skip 9 because the sixth text, which starts on row 8, has 90 characters and
    // runs on into the next row.
    const int rows_of_text[] = {3, 4, 5, 6, 7, 8, 10, 11, 12, 13};
    for (std::size_t k = 0; k < p2.size(); ++k) {
        const std::string text(p2[k]);
        const int row = rows_of_text[k];
        EXPECT_EQ(two.row(row), trimmed(text.substr(0, 80))) << row;
        if (text.size() > 80) {
            // The rest of a long text starts at column 1 of the next row: for 90 characters that
            // is the last 10.
            EXPECT_EQ(two.row(row + 1), trimmed(text.substr(80))) << row + 1;
        }
    }
    EXPECT_EQ(two.row(14), "");
}

TEST(TintomatQuestions, EachKeyAtTheWidthQuestion) {
    // Digits other than 4 and 8, letters, Enter and Esc bring the prompt back. Keys without a
    // character, such as <Up> and <Alt-=>, count as function keys and leave. In "n24" the 2 is
    // refused and the 4 is then accepted, so a refused key does not spoil the next.
    const struct {
        const char* keys;
        int columns;  // 0: the prompt again, -1: out
    } cases[] = {
        {"n4", 40}, {"n8", 80}, {"n0", 0}, {"n2", 0}, {"n<Enter>", 0}, {"na", 0}, {"n<Esc>", 0},
        {"n<F1>", -1}, {"n<F10>", -1}, {"n<Up>", -1}, {"n<Alt-F3>", -1}, {"n<Alt-=>", -1}, {"n<Ctrl-Home>", -1},
        {"n24", 40}, {"n04", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto r = run(c.keys);
        if (c.columns < 0) {
            EXPECT_EQ(r.chained_to, "return");
        } else if (c.columns == 0) {
            EXPECT_EQ(r.chained_to, "");
            EXPECT_EQ(r.row(23), width_prompt);
            // A refused key must not change the width of the screen.
            EXPECT_EQ(r.screen.columns, 80);
        } else {
            EXPECT_EQ(r.chained_to, "");
            EXPECT_EQ(r.screen.columns, c.columns);
            // The name of colour 0 in the top left corner is the first chart entry, which shows
            // that the colour screen was drawn and not just the width set.
            EXPECT_EQ(cells(r.screen, 1, 1, 5), "black");
        }
    }
}

// ------------------------------------------------------------------ texts

TEST(TintomatTexts, InstructionRowsKeepTheirQuotedTextsAndLengths) {
    const auto& p1 = tintomat::instruction_page_1;
    EXPECT_EQ(p1[0], "  This utility is designed to let you check the colors on your monitor and");
    EXPECT_EQ(p1[4], "");
    EXPECT_EQ(p1[7], "numbers IBM has assigned to them.  In the center of the screen is a \"Color\"");
    // These are compared with the stored texts and not with a screen row, so the trailing blank in
    // the F2 line counts.
    const char* const keys_rows[] = {
        "    F1 will clear the typing area.",
        "    F2 resets the typing area to the currently selected foreground-background ",
        "           color combination.",
        "    F3 increments the foreground color while Alt-F3 decrements it.",
        "    F4 increments the background color while Alt-F4 decrements it.",
        "    F5 toggles the blink function on and off, which makes the foreground",
        "           color blink.",
        "    F10 exits back to this screen.",
    };
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(p1[12 + k], keys_rows[k]);
    EXPECT_EQ(p1[20], " Enter RETURN to proceed to the hueglimmero or any key to continue");
    // A limit of 79 keeps every text off column 80, so each takes one row and the index still
    // gives the row number.
    for (std::size_t k = 0; k < p1.size(); ++k) EXPECT_LE(p1[k].size(), 79u) << "page 1 row " << k + 3;
    // The lines not quoted in this test only have to be there. Index 4 is left out because it is
    // the empty line checked above.
    for (std::size_t k : {1u, 2u, 3u, 5u, 6u, 8u, 9u, 10u, 11u}) EXPECT_FALSE(p1[k].empty()) << k + 3;

    const auto& p2 = tintomat::instruction_page_2;
    EXPECT_EQ(p2[0], "  The typing area below the line is used to try different color combinations ");
    EXPECT_EQ(p2[6], "The Ins key will insert a space in the text at the cursor.");
    // This is the one text meant to run over two rows. The page test relies on its length for the
    // rows of all texts after it, and the limit below leaves it out.
    EXPECT_EQ(p2[5].size(), 90u);
    for (std::size_t k = 0; k < p2.size(); ++k)
        if (k != 5) {
            EXPECT_LE(p2[k].size(), 79u) << "page 2 text " << k + 1;
        }
}

TEST(TintomatTexts, ColourNamesHoldBothSets) {
    // Entries 0 to 15 are the names for 40 columns, and 16 more gives the name of the same colour
    // for 80. The right half has only 13 cells at 40 columns, so "light magenta" with its 13
    // letters would leave no room for a swatch.
    const auto& n = tintomat::colour_name_list;
    EXPECT_EQ(n[12], "lt red");
    EXPECT_EQ(n[16 + 12], "lt red");
    EXPECT_EQ(n[13], "lt magenta");
    EXPECT_EQ(n[16 + 13], "light magenta");
    EXPECT_EQ(n[15], "brt white");
    EXPECT_EQ(n[16 + 15], "bright white");
}

// ---------------------------------------------------------- colour screen

TEST(TintomatColourScreen, FixedItemsStandWhereTheWidthPutsThem) {
    // Most items are placed from the middle of the screen, so one set of offsets from half serves
    // both widths. The typing area starts one row later with 40 columns, where the sample sentence
    // needs a second row.
    for (int width : {40, 80}) {
        SCOPED_TRACE(width);
        const Snapshot s = run(screen_of(width)).screen;
        const int half = width / 2;
        const int first_typing_row = width == 40 ? 20 : 19;
        EXPECT_EQ(s.columns, width);
        // The heading's column is 14.5 or 34.5, rounded up.
        EXPECT_EQ(cells(s, 1, width == 40 ? 15 : 35, 11), "Hueglimmero");
        // A blank just before the heading shows that the column was rounded up and not down.
        EXPECT_EQ(s.char_at(1, width == 40 ? 14 : 34), ' ');
        EXPECT_EQ(s.attr_at(1, width == 40 ? 15 : 35), 15);
        EXPECT_EQ(cells(s, 3, half - 5, 11), "Selections:");
        EXPECT_EQ(cells(s, 4, half - 3, 7), "Attr 07");
        const char* const legend[] = {"F1-Clear", "F2-Reset", "F3-Foreground", "F4-Background", "F5-Blink", "F10-Exits"};
        for (int row = 9; row <= 14; ++row) {
            const std::string item = legend[row - 9];
            EXPECT_EQ(cells(s, row, half - 6, static_cast<int>(item.size())), item);
            EXPECT_EQ(s.attr_at(row, half - 6), 15);
        }
        // The sample box is nine cells wide, from half - 4 to half + 4. Its top and bottom rows
        // use half blocks that open towards the middle row.
        EXPECT_EQ(cells(s, 5, half - 4, 9), "\xDB\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDB");
        EXPECT_EQ(cells(s, 6, half - 4, 9), "\xDD Color \xDE");
        EXPECT_EQ(cells(s, 7, half - 4, 9), "\xDB\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDB");
        const std::string sentence = "The quick brown fox jumped over the lazy gray dog.";
        if (width == 80) {
            // The sentence has 50 characters, and 30 blanks fill the rest of the row in the same
            // colours.
            EXPECT_EQ(cells(s, 17, 1, 80), sentence + std::string(30, ' '));
        } else {
            EXPECT_EQ(cells(s, 17, 1, 40), sentence.substr(0, 40));
            // Starting at 41 skips the blank between "lazy" and "gray", which is not printed when
            // the sentence is split. The 9 characters left and 31 blanks fill the row.
            EXPECT_EQ(cells(s, 18, 1, 40), sentence.substr(41) + std::string(31, ' '));
        }
        for (int col = 1; col <= width; ++col) {
            EXPECT_EQ(s.char_at(first_typing_row - 1, col), hline) << col;
            EXPECT_EQ(s.attr_at(first_typing_row - 1, col), 7) << col;
            EXPECT_EQ(s.attr_at(17, col), 7) << col;
        }
        EXPECT_EQ(cells(s, first_typing_row, 1, 25), "This is your typing area.");
        EXPECT_EQ(s.char_at(first_typing_row + 1, 1), ' ');
    }
}

TEST(TintomatColourScreen, ChartEntriesHaveTheirNamesSwatchesAndNumbers) {
    // Rows follow from the colour as (colour & 7) * 2 + 1, so 5 and 13 share row 11, one on each
    // half. With 80 columns every left entry is 27 cells wide and every right one 28: "light
    // magenta" has 13 letters and 15 cells of swatch.
    const struct {
        int width, colour, row, col;
        const char* name;
        int swatch;
    } cases[] = {
        {40, 0, 1, 1, "black", 7},   {40, 5, 11, 1, "magenta", 5},       {40, 8, 1, 28, "gray", 9},
        {40, 13, 11, 28, "lt magenta", 3}, {40, 15, 15, 28, "brt white", 4}, {40, 12, 9, 28, "lt red", 7},
        {80, 0, 1, 1, "black", 22},  {80, 5, 11, 1, "magenta", 20},      {80, 8, 1, 53, "gray", 24},
        {80, 13, 11, 53, "light magenta", 15}, {80, 15, 15, 53, "bright white", 16}, {80, 12, 9, 53, "lt red", 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.name);
        // F4 takes the background marker off black (the foreground's stands on white).
        const Snapshot s = run(screen_of(c.width) + "<F4>").screen;
        const std::string name = c.name;
        const int len = static_cast<int>(name.size());
        // The column of the last swatch cell: black at 40 columns gives 1 + 5 + 7 - 1 = 12.
        const int last = c.col + len + c.swatch - 1;
        EXPECT_EQ(cells(s, c.row, c.col, len), name);
        EXPECT_EQ(s.attr_at(c.row, c.col), 7);
        EXPECT_EQ(s.char_at(c.row, c.col + len), right_half);
        for (int col = c.col + len; col <= last; ++col) {
            // The half block at the start was checked above. From the next cell on the swatch is
            // solid, while its colour holds for the half block too.
            if (col > c.col + len) {
                EXPECT_EQ(s.char_at(c.row, col), full) << col;
            }
            EXPECT_EQ(s.attr_at(c.row, col), c.colour) << col;
        }
        if (c.col == 1) {
            EXPECT_EQ(s.char_at(c.row, last + 1), ' ');
        } else {
            // An entry on the right has no cell after it, so it has to end exactly in the last
            // column.
            EXPECT_EQ(last, c.width);
        }
        // The bar row: the number cut out at its start, then solid blocks.
        const std::string digits = std::to_string(c.colour);
        const int ndigits = static_cast<int>(digits.size());
        EXPECT_EQ(cells(s, c.row + 1, c.col, ndigits), digits);
        // Black digits on black would be invisible, so the number of colour 0 alone is drawn in 7.
        // The blocks after it are still black.
        EXPECT_EQ(s.attr_at(c.row + 1, c.col), c.colour == 0 ? 7 : c.colour);
        for (int col = c.col + ndigits; col <= last; ++col) {
            EXPECT_EQ(s.char_at(c.row + 1, col), full) << col;
            EXPECT_EQ(s.attr_at(c.row + 1, col), c.colour) << col;
        }
    }
}

struct Marker {
    // The position of the triangle, counted from 1. The letter stands in the next column.
    int row, col;
};

void expect_marker(const Snapshot& s, Marker m, char letter) {
    EXPECT_EQ(s.char_at(m.row, m.col), triangle) << letter << " at " << m.row << "," << m.col;
    EXPECT_EQ(s.char_at(m.row, m.col + 1), letter) << letter << " at " << m.row << "," << m.col;
    // The attribute is read at the triangle only. Marker and letter are printed in one piece, in
    // 15 on black whatever colour they stand on.
    EXPECT_EQ(s.attr_at(m.row, m.col), 15);
}

void expect_blocks(const Snapshot& s, int row, int col, int n, int colour) {
    // Checks character and colour together, because a leftover marker or a fill in the wrong
    // colour would each spoil a swatch.
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(s.char_at(row, col + k), full) << row << "," << col + k;
        EXPECT_EQ(s.attr_at(row, col + k), colour) << row << "," << col + k;
    }
}

TEST(TintomatColourScreen, MarkersStandOnTheirColoursAndSideBySideWhenEqual) {
    // F and B are the expected places of the two markers. Brown at 80 columns gives row 6 * 2 + 1
    // = 13 and column 5 + 2 = 7. In the last case two steps back from 7 and three back from 0 both
    // reach 5, so B stands two cells after F at 9 + 2 = 11.
    const struct {
        int width;
        std::string keys;
        Marker f, b;
    } cases[] = {
        {80, "", {15, 7}, {1, 7}},
        {80, "<F3>", {1, 58}, {1, 7}},                 // gray, right half
        {40, "<F3>", {1, 33}, {1, 7}},
        {80, repeat(8, "<F3>"), {15, 66}, {1, 7}},     // bright white
        {40, repeat(8, "<F3>"), {15, 38}, {1, 7}},     // brt white: the last two cells
        {80, "<Alt-F3>", {13, 7}, {1, 7}},             // brown
        {80, repeat(7, "<F4>"), {15, 7}, {15, 9}},     // both white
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
    expect_marker(b_moved, {15, 7}, 'F');
    // The white swatch ends at column 27. F keeps 7 and 8, so the 19 cells from 9 on must be
    // solid, including 9 and 10 where B stood.
    expect_blocks(b_moved, 15, 9, 19, 7);
    expect_marker(b_moved, {1, 7}, 'B');
    expect_blocks(b_moved, 1, 9, 19, 0);

    const Snapshot f_moved = run("n8" + repeat(7, "<F4>") + "<F3>").screen;
    expect_marker(f_moved, {15, 7}, 'B');
    // Once the colours differ, B goes back from column 9 to 7. The cells it leaves must be filled
    // although the key moved the foreground.
    expect_blocks(f_moved, 15, 9, 19, 7);
    expect_marker(f_moved, {1, 58}, 'F');
    expect_blocks(f_moved, 1, 60, 21, 8);

    const Snapshot right = run("n4<F3><F3>").screen;  // off gray onto lt blue
    // The gray swatch covers columns 32 to 40 with its half block at 32, so the 8 cells from 33 on
    // must be solid again.
    expect_blocks(right, 1, 33, 8, 8);
    expect_marker(right, {3, 36}, 'F');
}

TEST(TintomatColourScreen, ColourKeysWrapAndShowTheAttribute) {
    // The wrap comes from masking: the foreground with 15 and the background with 7. From the
    // start value 7, nine steps on give 16 & 15 = 0, and one step back from background 0 gives 7.
    const struct {
        std::string keys;
        const char* attr;
        int value;
    } cases[] = {
        {"", "07", 0x07},
        {"<F5>", "87", 0x87},
        {"<F5><F5>", "07", 0x07},
        {"<Alt-F3>", "06", 0x06},
        {repeat(9, "<F3>"), "00", 0x00},                  // 15 goes on to 0
        {repeat(8, "<Alt-F3>"), "0F", 0x0F},              // ... and 0 back to 15
        {"<Alt-F4>", "77", 0x77},                         // 0 back to 7
        {repeat(8, "<F4>"), "07", 0x07},                  // 7 goes on to 0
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
            // The left edge of the sample box stands on all three rows in the full attribute,
            // blink included. The "Attr" line above it stays in 15 so that it can be read in any
            // combination.
            for (int row = 5; row <= 7; ++row) EXPECT_EQ(s.attr_at(row, half - 4), c.value) << row;
            EXPECT_EQ(s.attr_at(17, 1), c.value);
            EXPECT_EQ(s.attr_at(width == 40 ? 18 : 17, width), c.value);
            // Colour keys wrap round and have no end to run into, so unlike the arrow keys they
            // must not beep.
            EXPECT_EQ(beeps(r), 0);
        }
    }
}

TEST(TintomatColourScreen, ColourChangeRecoloursOnlyTheCursorCellUntilF2) {
    const Snapshot changed = run("n8<Right><F3><F4>").screen;
    // The cursor cell is repainted with its own character in the new combination, 8 + 16 * 1 =
    // 0x18. Neither neighbour changes, which shows that the preview is one cell wide.
    EXPECT_EQ(changed.attr_at(19, 2), 0x18);
    EXPECT_EQ(changed.char_at(19, 2), 'h');
    EXPECT_EQ(changed.attr_at(19, 1), 0x07);
    EXPECT_EQ(changed.attr_at(19, 3), 0x07);
    EXPECT_EQ(changed.attr_at(25, 80), 0x07);

    const Snapshot redrawn = run("n8<Right><F3><F4><F2>").screen;
    for (int row = 19; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(redrawn.attr_at(row, col), 0x18) << row << "," << col;
    // The separator row just above the area is not part of the redraw and keeps its own colour.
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
                // Enter only moves the cursor and leaves this cell in 0x07. Pressing F5 repaints
                // it in the current 0x18 before the blink bits are set, so the earlier snapshot
                // cannot serve for it.
                const bool cursor_cell = row == first + 1 && col == 1;
                const int was = cursor_cell ? 0x18 : before.attr_at(row, col);
                // Only bit 7 may differ: 0x07 becomes 0x87 and 0x18 becomes 0x98. The assertion
                // ends the test at the first wrong cell, so one error does not produce a message
                // for each cell of the area.
                ASSERT_EQ(on.attr_at(row, col), was | 0x80) << row << "," << col;
                ASSERT_EQ(off.attr_at(row, col), was) << row << "," << col;
            }
        }
        EXPECT_EQ(on.attr_at(first - 1, 1), 0x07);  // the separator above stays as it was
        EXPECT_EQ(on.attr_at(17, 1), 0x98);         // the sample sentence shows the blink itself
    }
}

TEST(TintomatColourScreen, BlinkGoesToTheTextMemoryTheEquipmentByteNames) {
    // The equipment value, the kind of display the console has, and whether blinking should be
    // seen in the typing area. Bits 4 and 5 must both be set to mean monochrome, as 0x2F and 0x30
    // show. The upper bits of 0xF0 make no difference.
    const struct {
        int equipment;
        bool monochrome;
        bool blinks;
    } cases[] = {
        {0x00, false, true}, {0x10, false, true}, {0x20, false, true}, {0x2F, false, true},
        {0x30, true, true},   // monochrome: text at B000h
        {0x30, false, false}, // the byte says monochrome but the text is at B800h: nothing blinks
        {0xF0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equipment);
        const int equipment = c.equipment;
        const auto entry = [equipment](console::Console& con) {
            // Written before the program is entered, since the program takes its text segment from
            // this byte.
            con.write_memory_byte(0, 0x410, static_cast<std::uint8_t>(equipment));
            run_tintomat(con);
        };
        const auto r = run_program(entry, {.keys = "n8<Right><F5>", .monochrome = c.monochrome});
        // This cell is printed by the console and does not depend on the segment. The cells at
        // both ends of the area get their blink bit only from the memory writes, so they tell
        // whether the segment was right.
        EXPECT_EQ(r.screen.attr_at(19, 2), 0x87);  // the cursor cell, redrawn in the combination
        EXPECT_EQ(r.screen.attr_at(19, 1) >= 0x80, c.blinks);
        EXPECT_EQ(r.screen.attr_at(25, 80) >= 0x80, c.blinks);
    }
}

// ------------------------------------------------------------ typing area

struct CursorCase {
    // Screen width and the keys pressed after the colour screen is up.
    int width;
    std::string keys;
    std::string row_text;  // the first row of the area afterwards, trailing blanks cut
    int row, col;          // the typing cursor afterwards
    // Beeps over the whole script, refused keys on the way included.
    int beeps;
};

// Runs one case on a freshly entered colour screen. The console's own position can stand for the
// typing cursor, because the program puts it back there after drawing. Trailing blanks are cut, so
// a row that differs only by blanks at its end passes.
void check(const CursorCase& c) {
    SCOPED_TRACE(std::to_string(c.width) + " " + c.keys);
    const auto r = run(screen_of(c.width) + c.keys);
    const int first = c.width == 40 ? 20 : 19;
    EXPECT_EQ(trimmed(cells(r.screen, first, 1, c.width)), c.row_text);
    EXPECT_EQ(r.console->current_row(), c.row);
    EXPECT_EQ(r.console->current_col(), c.col);
    EXPECT_EQ(beeps(r), c.beeps);
}

const std::string start_text = "This is your typing area.";

TEST(TintomatTypingArea, EditingKeys) {
    // Typing replaces characters and Ins makes room for them. Backspace at column 4 removes the
    // one at 3, while at column 1 it removes the one under the cursor. Z typed at the right edge
    // and pushed out by Ins is kept: Del at the start brings it back to column 80, after 24
    // characters and 55 blanks.
    const CursorCase cases[] = {
        {80, "", start_text, 19, 1, 0},
        {80, "ab", "abis is your typing area.", 19, 3, 0},
        {80, "<Backspace>", "his is your typing area.", 19, 1, 0},        // at column 1: under the cursor
        {80, "<Alt-008>", "his is your typing area.", 19, 1, 0},
        {80, "<Right><Right><Right><Backspace>", "Ths is your typing area.", 19, 3, 0},
        {80, "<Del>", "his is your typing area.", 19, 1, 0},
        {80, "<Right><Right><Del>", "Ths is your typing area.", 19, 3, 0},
        {80, "<Right><Right><Ins>", "Th is is your typing area.", 19, 3, 0},
        {80, "<Ins><Ins><Backspace>", " This is your typing area.", 19, 1, 0},
        {80, "<PgUp>Z<PgUp><Del>", start_text, 19, 80, 0},                   // Del at the last column
        {40, "<PgUp>Z<PgUp><Del>", start_text, 20, 40, 0},
        {80, "<PgUp>Z<PgUp><Ins>", start_text, 19, 80, 0},                   // Z pushed out of view ...
        {80, "<PgUp>Z<PgUp><Ins><Home><Del>", "his is your typing area." + std::string(55, ' ') + "Z", 19, 1, 0},
        {80, "<PgUp>Z<PgUp><Ins><Home><Backspace>", "his is your typing area." + std::string(55, ' ') + "Z", 19, 1, 0},
        {40, "<PgUp>Z<PgUp><Ins><Home><Del>", "his is your typing area." + std::string(15, ' ') + "Z", 20, 1, 0},
        {80, "<Enter>x", start_text, 20, 2, 0},
        {80, "<Alt-013>", start_text, 20, 1, 0},
        {80, "<Alt-007><Tab><Alt-009><Alt-010><Alt-011><Alt-012>", start_text, 19, 1, 0},
        {80, "<Esc>", "\x1Bhis is your typing area.", 19, 2, 0},
        {80, "<Alt-200>", "\xC8his is your typing area.", 19, 2, 0},
        {80, "<F6><F7><F8><F9><Alt-x><Ctrl-Home>", start_text, 19, 1, 0},    // no meaning here
    };
    for (const auto& c : cases) check(c);
}

TEST(TintomatTypingArea, TypingInTheLastCellGoesOnAtTheFirst) {
    for (int width : {40, 80}) {
        SCOPED_TRACE(width);
        const int first = width == 40 ? 20 : 19;
        const auto r = run(screen_of(width) + "<PgDn>XY<End><Enter>");
        const Snapshot& s = r.screen;
        // Printing in the bottom right cell would normally scroll a screen. X must stay there and
        // Y go to the first cell of the area.
        EXPECT_EQ(s.char_at(25, width), 'X');
        EXPECT_EQ(s.char_at(first, 1), 'Y');
        EXPECT_EQ(r.console->current_row(), first);  // Enter on row 25 goes to the first row as well
        EXPECT_EQ(r.console->current_col(), 1);
        EXPECT_EQ(cells(s, 1, 1, 5), "black");        // nothing scrolled
        EXPECT_EQ(s.char_at(first - 1, 1), hline);
    }
}

TEST(TintomatTypingArea, ArrowsBeepAndStopAtTheEdges) {
    // At 80 columns the area has rows 19 to 25, so six steps down are possible and the seventh
    // beeps. At 40 it starts on row 20 and the sixth already beeps. A refused arrow leaves the
    // cursor where it is.
    const CursorCase cases[] = {
        {80, "<Up>", start_text, 19, 1, 1},
        {80, "<Left>", start_text, 19, 1, 1},
        {80, repeat(6, "<Down>"), start_text, 25, 1, 0},
        {80, repeat(7, "<Down>"), start_text, 25, 1, 1},
        {40, repeat(6, "<Down>"), start_text, 25, 1, 1},
        {80, repeat(79, "<Right>"), start_text, 19, 80, 0},
        {80, repeat(80, "<Right>"), start_text, 19, 80, 1},
        {40, repeat(40, "<Right>"), start_text, 20, 40, 1},
        {80, "<PgDn><Down><Right><Up><Left>", start_text, 24, 79, 2},
        {80, "<PgDn>", start_text, 25, 80, 0},
        {80, "<PgDn><Home>", start_text, 19, 1, 0},
        {80, "<End>", start_text, 25, 1, 0},
        {80, "<PgUp>", start_text, 19, 80, 0},
        {40, "<PgDn>", start_text, 25, 40, 0},
        {40, "<PgUp>", start_text, 20, 40, 0},
    };
    for (const auto& c : cases) check(c);
}

TEST(TintomatTypingArea, WordJumps) {
    const std::string full_row(80, 'x');
    // Ctrl-Right goes to the cell after the next blank right of the cursor: from 21 the blank is
    // at 26, so it lands on 27. Ctrl-Left goes to the nearest cell on the left that follows a
    // blank, or to column 1. When Ctrl-Right finds no blank the cursor returns to column 1 of the
    // same line.
    const CursorCase cases[] = {
        {80, "<Ctrl-Right>", start_text, 19, 6, 0},
        {80, "<Ctrl-Right><Ctrl-Left>", start_text, 19, 1, 0},
        {80, "<Ctrl-Right><Ctrl-Right>", start_text, 19, 9, 0},
        {80, "<Ctrl-Left>", start_text, 19, 1, 0},
        {80, "<Right><Ctrl-Left>", start_text, 19, 1, 0},
        {80, "<Ctrl-Right><Right><Ctrl-Left>", start_text, 19, 6, 0},         // inside a word
        {80, "<Ctrl-Right><Right><Right><Ctrl-Left>", start_text, 19, 6, 0},  // the blank after it
        {80, repeat(25, "<Right>") + "<Ctrl-Left>", start_text, 19, 21, 0},  // just after "area."
        {80, repeat(26, "<Right>") + "<Ctrl-Left>", start_text, 19, 21, 0},
        {80, repeat(27, "<Right>") + "<Ctrl-Left>", start_text, 19, 27, 0},  // several blanks: one left
        {80, repeat(20, "<Right>") + "<Ctrl-Right>", start_text, 19, 27, 0},
        {80, repeat(25, "<Right>") + "<Ctrl-Right>", start_text, 19, 28, 0},
        {80, "<PgUp><Ctrl-Right>", start_text, 19, 1, 0},                    // nothing right of the end
        {80, full_row + "<Up><Right><Right><Ctrl-Right>", full_row, 19, 1, 0},
        // 40 columns: the search runs on into the hidden part, the cursor stops at the edge.
        {40, repeat(40, "x") + "<Up><Ctrl-Right>", std::string(40, 'x'), 20, 40, 0},
    };
    for (const auto& c : cases) check(c);
}

TEST(TintomatTypingArea, InsGrowsALineToItsBoundWithoutLosingText) {
    using tintomat::max_line_length;
    // The number of places the last character can still move: Z from column 80, and the full stop
    // of the start text from column 25.
    const int room = static_cast<int>(max_line_length) - 80;
    const int text_room = static_cast<int>(max_line_length) - 25;
    // The 25 characters of the start text and 54 blanks put Z in column 80.
    const std::string z_line = "This is your typing area." + std::string(54, ' ') + "Z";
    // The expected row is empty after the many Ins keys because the blanks have pushed all the
    // text out of view. Where one Ins was refused, one Del fewer than the Ins keys pressed
    // restores the line exactly. Backspace works as Del here, with the cursor at column 1.
    const CursorCase cases[] = {
        // Z at column 80 is pushed to the last place of a full line ...
        {80, "<PgUp>Z<Home>" + repeat(room, "<Ins>"), "", 19, 1, 0},
        // ... one Ins more is refused with a beep ...
        {80, "<PgUp>Z<Home>" + repeat(room + 1, "<Ins>"), "", 19, 1, 1},
        // ... and deleting the blanks brings everything back.
        {80, "<PgUp>Z<Home>" + repeat(room + 1, "<Ins>") + repeat(room, "<Del>"), z_line, 19, 1, 1},
        // Trailing blanks make room until the last typed character reaches the bound.
        {80, repeat(text_room, "<Ins>") + repeat(text_room, "<Del>"), start_text, 19, 1, 0},
        {80, repeat(text_room + 1, "<Ins>") + repeat(text_room, "<Backspace>"), start_text, 19, 1, 1},
    };
    for (const auto& c : cases) check(c);
}

TEST(TintomatTypingArea, F1ClearsTheShownLinesOnly) {
    // Line 6 is shown on row 25 with 80 columns only.
    const auto r = run("n8<End>Six<F10>n4<F1><snap:cleared><F10>n8");
    const Snapshot& cleared = r.snaps.at("cleared");
    for (int row = 20; row <= 25; ++row) EXPECT_EQ(cleared.row(row), "") << row;
    // With 40 columns there are only six rows, so the seventh line was out of view when F1 was
    // pressed and must survive.
    EXPECT_EQ(r.row(25), "Six");
    // The other six lines stay empty after the change of width, so F1 cleared the stored text and
    // not just the screen.
    for (int row = 19; row <= 24; ++row) EXPECT_EQ(r.row(row), "") << row;

    // F1 also takes the cursor back to the first cell. In the second case Z was pushed to column
    // 81. Were it still stored, Del at column 80 would pull it back into view.
    const CursorCase after_f1[] = {
        {80, "<PgDn>Q<F1>", "", 19, 1, 0},
        {80, "<PgUp>Z<PgUp><Ins><F1><PgUp><Del>", "", 19, 80, 0},  // the hidden part is gone too
    };
    for (const auto& c : after_f1) check(c);
}

TEST(TintomatTypingArea, FortyColumnsShowTheStartOfTextTypedAtEighty) {
    const std::string digits = "0123456789";
    // Typed from the first cell, 50 digits cover the start text of 25 characters completely.
    const std::string typed = "<Home>" + repeat(5, digits);
    const auto r = run("n8" + typed + "<F10>n4<snap:view><Del>");
    // Only the first 40 of the 50 digits fit. The other ten stay in the line out of view.
    EXPECT_EQ(r.snaps.at("view").row(20), repeat(4, digits));
    EXPECT_EQ(r.row(20), (repeat(5, digits)).substr(1, 40));  // Del pulls the 41st character into view
}

TEST(TintomatTypingArea, F10AndANewWidthKeepTheCombinationAndTheText) {
    // F3 and F4 give foreground 8 on background 1, or 0x18. "Hi" replaces "Th", and the last typed
    // character goes to the far corner, on the line that 40 columns do not show.
    const auto r = run("n8<F3><F4>Hi<PgDn>!<F10><snap:title>n4");
    const Snapshot& title = r.snaps.at("title");
    EXPECT_EQ(title.columns, 80);
    EXPECT_EQ(cells(title, 2, 29, 19), "Kelvantix Presents:");
    const Snapshot& s = r.screen;
    EXPECT_EQ(s.columns, 40);
    EXPECT_EQ(cells(s, 4, 17, 7), "Attr 18");
    expect_marker(s, {1, 33}, 'F');
    // Background 1 has its marker on row 1 * 2 + 1 = 3, and "blue" gives column 4 + 2 = 6.
    expect_marker(s, {3, 6}, 'B');
    EXPECT_EQ(r.row(20), "Hiis is your typing area.");
    EXPECT_EQ(s.attr_at(20, 1), 0x18);
    // The last cell was never typed in, so its colour shows that the whole area is drawn in the
    // kept combination on entry.
    EXPECT_EQ(s.attr_at(25, 40), 0x18);
    // The text is kept but the typing cursor is not: it starts again at the first cell of the
    // area.
    EXPECT_EQ(r.console->current_row(), 20);
    EXPECT_EQ(r.console->current_col(), 1);
    // Line 6 ("!" at column 80) is not shown with 40 columns.
    EXPECT_EQ(r.row(25), "");
}

}  // namespace
