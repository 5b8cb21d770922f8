// The colour tester's pure rules, its title screen, the two questions,
// the instruction pages and its fixed texts. The screens' full text is in
// the recorded runs of scenarios/tintomat.
#include "tintomat_test_util.h"
#include "recorded_log.h"

#include <vector>

using namespace tintomat_test;

namespace {

// ---------------------------------------------------------------- rules

TEST(TintomatRules, BoxSidesChangeAfterTheCorners) {
    // With height 8 and width 40 the pieces number 1 to 96: 40 along side 1, 8 along side 2, 40
    // along side 3 and 8 along side 4. The cases sit on both sides of each change, so a count
    // shifted by one fails.
    const struct { int i, side; } cases[] = {{1, 1}, {40, 1}, {41, 2}, {48, 2}, {49, 3}, {88, 3}, {89, 4}, {96, 4}};
    for (const auto& c : cases) EXPECT_EQ(tintomat::box_side(c.i, 8, 40), c.side) << c.i;
}

TEST(TintomatRules, AttributeBytesInHexadecimal) {
    const struct {
        int fg, bg, blink;
        const char* hex;
    } cases[] = {
        {7, 0, 0, "07"}, {7, 0, 16, "87"}, {0, 0, 0, "00"}, {15, 0, 0, "0F"}, {8, 1, 0, "18"}, {15, 7, 16, "FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tintomat::attribute_hex(tintomat::attribute_byte(c.fg, c.bg, c.blink)), c.hex);
}

// ---------------------------------------------------------------- title

struct Box {
    // h and w are distances from the top left corner to the opposite edges, not counts of cells:
    // the first box runs from row 4 to row 12 and from column 20 to column 60.
    int top, left, h, w, colour;
};
// Each box lies one row and two columns inside the one before. The two columns leave room for the
// extra blanks: the outer box takes columns 20, 21, 60 and 61 of its side rows, and the next one
// starts at 22 and ends with its blank at 59.
const Box boxes[] = {{4, 20, 8, 40, 2}, {5, 22, 6, 36, 4}, {6, 24, 4, 32, 14}, {7, 26, 2, 28, 5}};

// Every piece of a box, and the blank its trailing blank writes beside the
// right edge and inside the left edge, takes the box's colour.
TEST(TintomatTitle, BoxesAndTheirBlankedNeighboursTakeTheBoxColour) {
    const Snapshot s = run("").screen;
    EXPECT_EQ(s.attr_at(2, 29), 9);  // "Kelvantix Presents:"
    for (const Box& b : boxes) {
        SCOPED_TRACE("box at column " + std::to_string(b.left));
        const int right = b.left + b.w, bottom = b.top + b.h;
        for (int col = b.left; col <= right + 1; ++col) {
            EXPECT_EQ(s.attr_at(b.top, col), b.colour) << b.top << "," << col;
            EXPECT_EQ(s.attr_at(bottom, col), b.colour) << bottom << "," << col;
        }
        for (int row = b.top + 1; row < bottom; ++row) {
            for (int col : {b.left, right, right + 1}) EXPECT_EQ(s.attr_at(row, col), b.colour) << row << "," << col;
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
    std::vector<int> colours;
    for (int col = 27; col < 27 + 27; ++col)
        if (s.char_at(8, col) != ' ') colours.push_back(s.attr_at(8, col));
    std::vector<int> expected(15);
    for (int k = 0; k < 15; ++k) expected[static_cast<std::size_t>(k)] = k + 1;
    EXPECT_EQ(colours, expected);
    EXPECT_EQ(s.attr_at(8, 27), 1);  // leading blanks use colour 1 without using it up
    EXPECT_EQ(s.attr_at(8, 33), 3);  // the blank after "!!"
}

TEST(TintomatTitle, IsDrawnTheSameAfterF10) {
    // The first snap is taken before any key. The script then goes to the 80 column colour screen,
    // changes both colours and types a letter, so colours or text left over from there would show
    // up in the second snap.
    const auto r = run("<snap:first>n8<F3><F4>x<F10><snap:again>");
    // This has to stop the test, because at() below throws for a snap that was not taken.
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
    const struct {
        const char* keys;
        const char* outcome;  // "page 1", "width", "out", "again"
    } cases[] = {
        {"Y", "page 1"},   {"y", "page 1"},    {"N", "width"},       {"n", "width"},
        {"Q", "out"},      {"q", "out"},       {"x", "again"},       {"<Enter>", "again"},
        {"<F1>", "again"}, {"<Esc>", "again"}, {"<Alt-x>", "again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto r = run(c.keys);
        const std::string outcome = c.outcome;
        if (outcome == "out") {
            EXPECT_EQ(r.chained_to, "return");
            EXPECT_NE(std::find(r.trace.begin(), r.trace.end(), "chain return"), r.trace.end());
            EXPECT_EQ(cells(r.screen, 2, 29, 9), "Kelvantix");  // left at once, from the title
            continue;
        }
        EXPECT_EQ(r.chained_to, "");
        if (outcome == "page 1") {
            EXPECT_EQ(r.row(1), std::string(33, ' ') + "Hueglimmero");
            EXPECT_EQ(r.screen.attr_at(3, 3), 15);
        } else if (outcome == "width") {
            EXPECT_EQ(r.row(23), width_prompt);
            EXPECT_EQ(cells(r.screen, 2, 29, 9), "Kelvantix");
        } else {
            EXPECT_EQ(r.row(23), std::string(14, ' ') + yn_prompt);
            EXPECT_EQ(r.screen.attr_at(23, 15), 15);
        }
    }
}

TEST(TintomatQuestions, InstructionPagesLeadToTheWidthPromptOnRows23And21) {
    const struct {
        const char* keys;
        int page;  // the page left on screen
        int prompt_row;
    } cases[] = {
        {"y<Enter>", 1, 23}, {"yx", 2, 21},       {"y<F5>", 2, 21},
        {"y<Esc>", 2, 21},   {"y<Space>", 2, 21}, {"y<Alt-013>", 1, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto r = run(c.keys);
        EXPECT_EQ(r.row(c.prompt_row), width_prompt);
        EXPECT_TRUE(r.screen.char_at(c.prompt_row, 1) == ' ');
        if (c.page == 1) {
            EXPECT_EQ(r.row(22), "    F10 exits back to this screen.");
        } else {
            EXPECT_EQ(r.row(3), trimmed(tintomat::instruction_page_2[0]));
            EXPECT_EQ(r.row(1), "");
        }
    }
}

TEST(TintomatQuestions, EachKeyAtTheWidthQuestion) {
    const struct {
        const char* keys;
        int columns;  // 0: the prompt again, -1: out
    } cases[] = {
        {"n4", 40},           {"n8", 80},    {"n0", 0},      {"n2", 0},     {"n<Enter>", 0},   {"na", 0},
        {"n<Esc>", 0},        {"n<F1>", -1}, {"n<F10>", -1}, {"n<Up>", -1}, {"n<Alt-F3>", -1}, {"n<Alt-=>", -1},
        {"n<Ctrl-Home>", -1}, {"n24", 40},   {"n04", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto r = run(c.keys);
        if (c.columns < 0) {
            EXPECT_EQ(r.chained_to, "return");
        } else if (c.columns == 0) {
            EXPECT_EQ(r.chained_to, "");
            EXPECT_EQ(r.row(23), width_prompt);
            EXPECT_EQ(r.screen.columns, 80);
        } else {
            EXPECT_EQ(r.chained_to, "");
            EXPECT_EQ(r.screen.columns, c.columns);
            EXPECT_EQ(cells(r.screen, 1, 1, 5), "black");
        }
    }
}

// ------------------------------------------------------------------ texts

// Every text of the instruction pages and both sets of colour names, as
// recorded (scripts/rerecord tintomat/tests/recorded/texts.log after a
// deliberate change); the pages on the screen are the recorded runs' too
// (scenarios/tintomat).
TEST(TintomatTexts, AsRecorded) {
    std::vector<std::string> log;
    for (std::size_t k = 0; k < tintomat::instruction_page_1.size(); ++k)
        log.push_back("page 1 row " + std::to_string(k + 3) + ": " + std::string(tintomat::instruction_page_1[k]) +
                      "|");
    for (std::size_t k = 0; k < tintomat::instruction_page_2.size(); ++k)
        log.push_back("page 2 text " + std::to_string(k + 1) + ": " + std::string(tintomat::instruction_page_2[k]) +
                      "|");
    for (std::size_t k = 0; k < tintomat::colour_name_list.size(); ++k)
        log.push_back((k < 16 ? "colour 40 columns " : "colour 80 columns ") + std::to_string(k % 16) + ": " +
                      std::string(tintomat::colour_name_list[k]));
    EXPECT_TRUE(test_support::matches_recording(log, ZORBLATT_RECORDED "/texts.log"));
}

// The instruction rows fit a row of the screen, but for the one long text
// of page 2 that the page wraps; page 1 keeps its blank rows where the
// paragraphs part.
TEST(TintomatTexts, InstructionRowsFitTheScreen) {
    const auto& p1 = tintomat::instruction_page_1;
    for (std::size_t k = 0; k < p1.size(); ++k) EXPECT_LE(p1[k].size(), 79u) << "page 1 row " << k + 3;
    for (std::size_t k : {1u, 2u, 3u, 5u, 6u, 8u, 9u, 10u, 11u}) EXPECT_FALSE(p1[k].empty()) << k + 3;
    EXPECT_EQ(p1[4], "");

    const auto& p2 = tintomat::instruction_page_2;
    EXPECT_EQ(p2[5].size(), 90u);
    for (std::size_t k = 0; k < p2.size(); ++k)
        if (k != 5) {
            EXPECT_LE(p2[k].size(), 79u) << "page 2 text " << k + 1;
        }
}

}  // namespace
