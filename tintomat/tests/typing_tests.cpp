// The typing area: the editing keys, the cursor, and what stays across F10.
#include "tintomat_test_util.h"

using namespace tintomat_test;

namespace {

// ------------------------------------------------------------ typing area

struct CursorCase {
    int width;
    std::string keys;
    std::string row_text;  // the first row of the area afterwards, trailing blanks cut
    int row, col;          // the typing cursor afterwards
    int beeps;
};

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
    const CursorCase cases[] = {
        {80, "", start_text, 19, 1, 0},
        {80, "ab", "abis is your typing area.", 19, 3, 0},
        {80, "<Backspace>", "his is your typing area.", 19, 1, 0},  // at column 1: under the cursor
        {80, "<Alt-008>", "his is your typing area.", 19, 1, 0},
        {80, "<Right><Right><Right><Backspace>", "Ths is your typing area.", 19, 3, 0},
        {80, "<Del>", "his is your typing area.", 19, 1, 0},
        {80, "<Right><Right><Del>", "Ths is your typing area.", 19, 3, 0},
        {80, "<Right><Right><Ins>", "Th is is your typing area.", 19, 3, 0},
        {80, "<Ins><Ins><Backspace>", " This is your typing area.", 19, 1, 0},
        {80, "<PgUp>Z<PgUp><Del>", start_text, 19, 80, 0},  // Del at the last column
        {40, "<PgUp>Z<PgUp><Del>", start_text, 20, 40, 0},
        {80, "<PgUp>Z<PgUp><Ins>", start_text, 19, 80, 0},  // Z pushed out of view ...
        {80, "<PgUp>Z<PgUp><Ins><Home><Del>", "his is your typing area." + std::string(55, ' ') + "Z", 19, 1, 0},
        {80, "<PgUp>Z<PgUp><Ins><Home><Backspace>", "his is your typing area." + std::string(55, ' ') + "Z", 19, 1, 0},
        {40, "<PgUp>Z<PgUp><Ins><Home><Del>", "his is your typing area." + std::string(15, ' ') + "Z", 20, 1, 0},
        {80, "<Enter>x", start_text, 20, 2, 0},
        {80, "<Alt-013>", start_text, 20, 1, 0},
        {80, "<Alt-007><Tab><Alt-009><Alt-010><Alt-011><Alt-012>", start_text, 19, 1, 0},
        {80, "<Esc>", "\x1Bhis is your typing area.", 19, 2, 0},
        {80, "<Alt-200>", "\xC8his is your typing area.", 19, 2, 0},
        {80, "<F6><F7><F8><F9><Alt-x><Ctrl-Home>", start_text, 19, 1, 0},  // no meaning here
    };
    for (const auto& c : cases) check(c);
}

TEST(TintomatTypingArea, TypingInTheLastCellGoesOnAtTheFirst) {
    for (int width : {40, 80}) {
        SCOPED_TRACE(width);
        const int first = width == 40 ? 20 : 19;
        const auto r = run(screen_of(width) + "<PgDn>XY<End><Enter>");
        const Snapshot& s = r.screen;
        EXPECT_EQ(s.char_at(25, width), 'X');
        EXPECT_EQ(s.char_at(first, 1), 'Y');
        EXPECT_EQ(r.console->current_row(), first);  // Enter on row 25 goes to the first row as well
        EXPECT_EQ(r.console->current_col(), 1);
        EXPECT_EQ(cells(s, 1, 1, 5), "black");  // nothing scrolled
        EXPECT_EQ(s.char_at(first - 1, 1), hline);
    }
}

TEST(TintomatTypingArea, ArrowsBeepAndStopAtTheEdges) {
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
    const CursorCase cases[] = {
        {80, "<Ctrl-Right>", start_text, 19, 6, 0},
        {80, "<Ctrl-Right><Ctrl-Left>", start_text, 19, 1, 0},
        {80, "<Ctrl-Right><Ctrl-Right>", start_text, 19, 9, 0},
        {80, "<Ctrl-Left>", start_text, 19, 1, 0},
        {80, "<Right><Ctrl-Left>", start_text, 19, 1, 0},
        {80, "<Ctrl-Right><Right><Ctrl-Left>", start_text, 19, 6, 0},         // inside a word
        {80, "<Ctrl-Right><Right><Right><Ctrl-Left>", start_text, 19, 6, 0},  // the blank after it
        {80, repeat(25, "<Right>") + "<Ctrl-Left>", start_text, 19, 21, 0},   // just after "area."
        {80, repeat(26, "<Right>") + "<Ctrl-Left>", start_text, 19, 21, 0},
        {80, repeat(27, "<Right>") + "<Ctrl-Left>", start_text, 19, 27, 0},  // several blanks: one left
        {80, repeat(20, "<Right>") + "<Ctrl-Right>", start_text, 19, 27, 0},
        {80, repeat(25, "<Right>") + "<Ctrl-Right>", start_text, 19, 28, 0},
        {80, "<PgUp><Ctrl-Right>", start_text, 19, 1, 0},  // nothing right of the end
        {80, full_row + "<Up><Right><Right><Ctrl-Right>", full_row, 19, 1, 0},
        // 40 columns: the search runs on into the hidden part, the cursor stops at the edge.
        {40, repeat(40, "x") + "<Up><Ctrl-Right>", std::string(40, 'x'), 20, 40, 0},
    };
    for (const auto& c : cases) check(c);
}

TEST(TintomatTypingArea, InsGrowsALineToItsBoundWithoutLosingText) {
    using tintomat::max_line_length;
    const int room = static_cast<int>(max_line_length) - 80;
    const int text_room = static_cast<int>(max_line_length) - 25;
    const std::string z_line = "This is your typing area." + std::string(54, ' ') + "Z";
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
    EXPECT_EQ(r.row(25), "Six");
    for (int row = 19; row <= 24; ++row) EXPECT_EQ(r.row(row), "") << row;

    const CursorCase after_f1[] = {
        {80, "<PgDn>Q<F1>", "", 19, 1, 0},
        {80, "<PgUp>Z<PgUp><Ins><F1><PgUp><Del>", "", 19, 80, 0},  // the hidden part is gone too
    };
    for (const auto& c : after_f1) check(c);
}

TEST(TintomatTypingArea, FortyColumnsShowTheStartOfTextTypedAtEighty) {
    const std::string digits = "0123456789";
    const std::string typed = "<Home>" + repeat(5, digits);
    const auto r = run("n8" + typed + "<F10>n4<snap:view><Del>");
    EXPECT_EQ(r.snaps.at("view").row(20), repeat(4, digits));
    EXPECT_EQ(r.row(20), (repeat(5, digits)).substr(1, 40));  // Del pulls the 41st character into view
}

TEST(TintomatTypingArea, F10AndANewWidthKeepTheCombinationAndTheText) {
    const auto r = run("n8<F3><F4>Hi<PgDn>!<F10><snap:title>n4");
    const Snapshot& title = r.snaps.at("title");
    EXPECT_EQ(title.columns, 80);
    EXPECT_EQ(cells(title, 2, 29, 19), "Kelvantix Presents:");
    const Snapshot& s = r.screen;
    EXPECT_EQ(s.columns, 40);
    EXPECT_EQ(cells(s, 4, 17, 7), "Attr 18");
    expect_marker(s, {1, 33}, 'F');
    expect_marker(s, {3, 6}, 'B');
    EXPECT_EQ(r.row(20), "Hiis is your typing area.");
    EXPECT_EQ(s.attr_at(20, 1), 0x18);
    EXPECT_EQ(s.attr_at(25, 40), 0x18);
    EXPECT_EQ(r.console->current_row(), 20);
    EXPECT_EQ(r.console->current_col(), 1);
    // Line 6 ("!" at column 80) is not shown with 40 columns.
    EXPECT_EQ(r.row(25), "");
}

}  // namespace
