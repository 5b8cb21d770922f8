// The adventure played through key scripts on a headless console.
#include "adventure.h"

#include <console_testing>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using console::testing::run_program;
using console::testing::RunResult;

// Plays from the start: any key on the title, then each line typed at the
// prompt and ended with Enter, then `tail` (more keys, or nothing).
RunResult play(const std::vector<std::string>& lines, const std::string& tail = "") {
    std::string keys = "x";
    for (const std::string& l : lines) keys += l + "<Enter>";
    return run_program(run_glittrix, {.keys = keys + tail});
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The 640x200 mode shows its one foreground colour as bright white.
constexpr int shown_white = 15;

// The characters in columns first..last of a row, as the console reads the
// cells back (in graphics, the glyph the cell's pixels match; 32 if blank).
std::string cells(const console::Console& con, int row, int first, int last) {
    std::string out;
    for (int col = first; col <= last; ++col) out += static_cast<char>(con.screen_char(row, col));
    return out;
}

// `text` starting at column `col`, padded with blanks to cover columns 19-62:
// the band inside the closing circle on rows 9-15.
std::string inside_circle(int col, const std::string& text) {
    std::string band = blanks(static_cast<std::size_t>(col - 19)) + text;
    band.resize(62 - 19 + 1, ' ');
    return band;
}

// The cave screen right after the title: row 1 empty, the description on
// rows 2-6, an empty row 7, the first prompt on row 8.
void expect_cave_screen(const console::Snapshot& s, const std::string& objects) {
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.row(2), "You are in a cave.  You see light to the west.");
    EXPECT_EQ(s.row(3), "");
    EXPECT_EQ(s.row(4), "Open pathways: W");
    EXPECT_EQ(s.row(5), "");
    EXPECT_EQ(s.row(6), objects);
    EXPECT_EQ(s.row(7), "");
}

// The title's text is in the recorded run scenarios/glittrix/title.
TEST(GlittrixTitle, HighResolutionInTheModesOneColour) {
    auto r = run_program(run_glittrix, {.keys = "<snap:title>x<snap:cave>"});
    const auto& t = r.snaps.at("title");
    EXPECT_EQ(t.mode, console::GRAPHICS_HIGH);
    EXPECT_EQ(t.width, 640);
    // Text is the mode's one foreground colour on black.
    bool lit = false;
    for (int y = 40; y < 48; ++y)
        for (int x = 27 * 8; x < 28 * 8; ++x) {
            const int p = t.pixel(x, y);
            EXPECT_TRUE(p == 0 || p == shown_white);
            lit = lit || p == shown_white;
        }
    EXPECT_TRUE(lit);

    // The title's key is neither shown nor taken as a command.
    const auto& c = r.snaps.at("cave");
    expect_cave_screen(c, "Visible objects:  Treasure");
    EXPECT_EQ(c.row(8), "--->");
    for (int row = 9; row <= 25; ++row) EXPECT_EQ(c.row(row), "") << "row " << row;
}

struct CommandCase {
    std::string typed;                // as typed (key-script notation)
    std::string echoed;               // row 8 after the prompt, trailing blanks cut
    std::vector<std::string> answer;  // rows from 10 on
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class GlittrixCommands : public ::testing::TestWithParam<CommandCase> {};

// One command at a fresh prompt: echoed on row 8, an empty row, the answer,
// then an empty row and the next prompt (so no command but west ends the game).
TEST_P(GlittrixCommands, AnswerAsTheRulesSay) {
    const CommandCase& c = GetParam();
    auto r = play({c.typed});
    EXPECT_EQ(r.reason, console::ProgramStop::Reason::script_done);
    EXPECT_EQ(r.row(8), "---> " + c.echoed);
    EXPECT_EQ(r.row(9), "");
    int row = 10;
    for (const std::string& line : c.answer) EXPECT_EQ(r.row(row++), line) << c.typed;
    EXPECT_EQ(r.row(row++), "") << c.typed;
    EXPECT_EQ(r.row(row), "--->") << c.typed;
}

const std::vector<std::string> not_understood = {"I don't understand."};
const std::vector<std::string> go_where = {"Go where?"};
const std::vector<std::string> blocked = {"You can't go that way."};

INSTANTIATE_TEST_SUITE_P(
    Rules, GlittrixCommands,
    ::testing::Values(
        CommandCase{"GO WEST,YOUNG MAN", "GO WEST,YOUNG MAN", go_where}, CommandCase{"GO WEST ", "GO WEST", go_where},
        CommandCase{"go west ,young man", "go west ,young man", go_where},
        CommandCase{" LOOK", " LOOK", not_understood}, CommandCase{"LOOK ", "LOOK", not_understood},
        CommandCase{"N", "N", blocked}, CommandCase{"n", "n", blocked}, CommandCase{"e", "e", blocked},
        CommandCase{"U", "U", blocked}, CommandCase{"d", "d", blocked}, CommandCase{"In", "In", blocked},
        CommandCase{"OUT", "OUT", blocked}, CommandCase{"NORTH", "NORTH", not_understood},
        CommandCase{"S", "S", not_understood}, CommandCase{"SOUTH", "SOUTH", not_understood},
        CommandCase{"GO NORTH", "GO NORTH", go_where}, CommandCase{"GO S", "GO S", go_where},
        CommandCase{"GOLD", "GOLD", go_where}, CommandCase{"GOTO", "GOTO", go_where}, CommandCase{"GO", "GO", go_where},
        CommandCase{"go", "go", go_where}, CommandCase{"Go in", "Go in", go_where},
        CommandCase{"G", "G", not_understood}, CommandCase{"g", "g", not_understood},
        CommandCase{"INV", "INV", {"You are carrying:", "Nothing."}},
        CommandCase{"inventory", "inventory", {"You are carrying:", "Nothing."}}, CommandCase{"I", "I", not_understood},
        CommandCase{"get treasure", "get treasure", {"OK."}}, CommandCase{"Take Treasure", "Take Treasure", {"OK."}},
        CommandCase{"PICK UP TREASURE", "PICK UP TREASURE", {"OK."}},
        CommandCase{"GET  TREASURE", "GET  TREASURE", not_understood},
        CommandCase{"look",
                    "look",
                    {"You are in a cave.  You see light to the west.", "", "Open pathways: W", "",
                     "Visible objects:  Treasure"}},
        CommandCase{"Help", "Help", {"I think you're beyond help."}},
        // 84 characters: the wrap at column 80 puts "you!" alone on the next row.
        CommandCase{"quit",
                    "quit",
                    {"I don't blame you for wanting to quit this difficult adventure, but I won't let", "you!"}},
        CommandCase{"XYZZY", "XYZZY", not_understood}, CommandCase{"<lt>west>", "<west>", not_understood}));

// The rest of the quit answer sits in columns 1-4 of the next row, as the
// wrap leaves it (the blank before "you!" is column 80 of the row above).
TEST(GlittrixPrompt, QuitAnswerWrapsAtColumnEighty) {
    auto r = play({"QUIT"});
    const std::string answer = "I don't blame you for wanting to quit this difficult adventure, but I won't let you!";
    ASSERT_EQ(answer.size(), 84u);
    for (int col = 1; col <= 80; ++col)
        EXPECT_EQ(r.console->screen_char(10, col),
                  static_cast<unsigned char>(answer[static_cast<std::size_t>(col - 1)]));
    EXPECT_EQ(r.row(11), "you!");
}

TEST(GlittrixPrompt, WestInAnyCaseLeavesTheCave) {
    for (const std::string typed :
         {"w", "W", "west", "Go West", "GO W", "go w", "go west, young man", "GO WEST, YOUNG MAN"}) {
        auto r = play({typed});
        EXPECT_EQ(cells(*r.console, 9, 19, 62), inside_circle(29, "You have left the cave.")) << typed;
        EXPECT_EQ(cells(*r.console, 11, 19, 62), inside_circle(24, "However, you forgot the treasure.")) << typed;
    }
}

TEST(GlittrixPrompt, EmptyLinesRepromptOnTheNextRowWithoutAnswer) {
    auto r = play({"", "", "help"});
    EXPECT_EQ(r.row(8), "--->");
    EXPECT_EQ(r.row(9), "--->");
    EXPECT_EQ(r.row(10), "---> help");
    EXPECT_EQ(r.row(11), "");
    EXPECT_EQ(r.row(12), "I think you're beyond help.");
    EXPECT_EQ(r.row(13), "");
    EXPECT_EQ(r.row(14), "--->");
}

TEST(GlittrixTreasure, InventoryAndLookFollowTheTaking) {
    auto r = play({"inv", "take treasure", "take treasure", "inv", "look"});
    // Rows 8-11: inv before taking. Twelve on: the rest, four or more rows each.
    const std::vector<std::string> rows = {
        "---> inv",
        "",
        "You are carrying:",
        "Nothing.",
        "",
        "---> take treasure",
        "",
        "OK.",
        "",
        "---> take treasure",
        "",
        "OK.",
        "",
        "---> inv",
        "",
        "You are carrying:",
        "Treasure",
        "",
        "---> look",
        "",
        "You are in a cave.  You see light to the west.",
        "",
        "Open pathways: W",
        "",
        "Visible objects:  None.",
        "",
        "--->",
    };
    // 7 rows of the cave screen plus these 27 lines: the screen has scrolled
    // up by 10, and row 25 stays empty.
    const int first = 8 - 10;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = first + static_cast<int>(i);
        if (row >= 1) {
            EXPECT_EQ(r.row(row), rows[i]) << "line " << i;
        }
    }
    EXPECT_EQ(r.row(25), "");
}

TEST(GlittrixScreen, TextScrollsUpAtTheBottomAndRowTwentyFiveStaysEmpty) {
    // Each help takes four rows; after five of them the next prompt would
    // be on row 28, so rows 1-24 have scrolled up by 4.
    auto r = play({"help", "help", "help", "help", "help"});
    EXPECT_EQ(r.row(1), "");
    EXPECT_EQ(r.row(2), "Visible objects:  Treasure");
    EXPECT_EQ(r.row(3), "");
    for (int row = 4; row < 24; row += 4) {
        EXPECT_EQ(r.row(row), "---> help") << row;
        EXPECT_EQ(r.row(row + 1), "") << row;
        EXPECT_EQ(r.row(row + 2), "I think you're beyond help.") << row;
        EXPECT_EQ(r.row(row + 3), "") << row;
    }
    EXPECT_EQ(r.row(24), "--->");
    EXPECT_EQ(r.row(25), "");
    EXPECT_EQ(r.console->current_row(), 24);
}

struct EndingCase {
    std::vector<std::string> lines;
    std::string result;  // row 11
    int result_col;
    std::string score;  // row 13
    int score_col;
};

void PrintTo(const EndingCase& e, std::ostream* os) {
    for (std::size_t i = 0; i < e.lines.size(); ++i) *os << (i ? " " : "") << '"' << e.lines[i] << '"';
}

class GlittrixEndings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(GlittrixEndings, ResultLinesAndScoreInTheirPlaces) {
    const EndingCase& e = GetParam();
    auto r = play(e.lines);
    EXPECT_EQ(r.screen.mode, console::GRAPHICS_HIGH);
    const std::vector<std::string> band = {
        inside_circle(29, "You have left the cave."), inside_circle(19, ""),
        inside_circle(e.result_col, e.result),        inside_circle(19, ""),
        inside_circle(e.score_col, e.score),          inside_circle(19, ""),
        inside_circle(30, "Another game <Y/N>? "),
    };
    for (std::size_t i = 0; i < band.size(); ++i) {
        const int row = 9 + static_cast<int>(i);
        EXPECT_EQ(cells(*r.console, row, 19, 62), band[i]) << "row " << row;
    }
    // The cursor waits after the question's trailing blank.
    EXPECT_EQ(r.console->current_row(), 15);
    EXPECT_EQ(r.console->current_col(), 30 + 20);
    EXPECT_EQ(r.reason, console::ProgramStop::Reason::script_done);
}

INSTANTIATE_TEST_SUITE_P(
    Both, GlittrixEndings,
    ::testing::Values(
        EndingCase{{"w"}, "However, you forgot the treasure.", 24, "Final score: 500 out of a possible 1000.", 21},
        EndingCase{{"get treasure", "WEST"},
                   "You found ten billion dollars in gold!",
                   21,
                   "Final score: 1000 out of a possible 1000.",
                   20},
        // Taking twice changes nothing.
        EndingCase{{"get treasure", "get treasure", "w"},
                   "You found ten billion dollars in gold!",
                   21,
                   "Final score: 1000 out of a possible 1000.",
                   20}));

TEST(GlittrixClosingScreen, CircleIsRoundAroundTheText) {
    auto r = play({"w"});
    const console::Console& s = *r.console;
    int left = 640, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            if (s.get_pixel(x, y) == 1) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Radius 200 across and 200 x 5/12, about 83, up and down from (320, 90).
    EXPECT_NEAR(left, 120, 1);
    EXPECT_NEAR(right, 520, 1);
    EXPECT_NEAR(top, 90 - 83, 1);
    EXPECT_NEAR(bottom, 90 + 83, 1);
    // A closed outline: every column across it is lit above and below the centre.
    for (int x = left; x <= right; ++x) {
        bool above = false, below = false;
        for (int y = 0; y <= 90; ++y) above = above || s.get_pixel(x, y) == 1;
        for (int y = 90; y < 200; ++y) below = below || s.get_pixel(x, y) == 1;
        EXPECT_TRUE(above && below) << "x " << x;
    }
    // Nothing but the circle outside the text rows 9-15.
    EXPECT_EQ(s.get_pixel(320, 90 - 83), 1);
    EXPECT_EQ(s.get_pixel(320, 90 + 83), 1);
    EXPECT_EQ(s.get_pixel(320, 20), 0);
}

TEST(GlittrixAnotherGame, NChainsToTheMenu) {
    for (const std::string key : {"N", "n"}) {
        auto r = play({"w"}, key + "more keys");
        EXPECT_EQ(r.reason, console::ProgramStop::Reason::chained) << key;
        EXPECT_EQ(r.chained_to, "zorblatt") << key;
        // No tone or beep anywhere in the game; the keys after N are left unread.
        EXPECT_EQ(r.trace, (std::vector<std::string>{"start test", "chain zorblatt", "exit 0"})) << key;
    }
}

class GlittrixRestart : public ::testing::TestWithParam<std::string> {};

// Any other key: the title again, then the cave with the treasure back.
TEST_P(GlittrixRestart, AnyOtherKeyStartsAFreshGame) {
    auto r = play({"take treasure", "w"}, GetParam() + "<snap:title>x<snap:cave>inv<Enter>");
    const auto& t = r.snaps.at("title");
    EXPECT_EQ(t.row(8), blanks(31) + "GLITTRIX");
    EXPECT_EQ(t.row(17), blanks(25) + "Press any key to start.");
    EXPECT_EQ(t.row(9), "");
    expect_cave_screen(r.snaps.at("cave"), "Visible objects:  Treasure");
    EXPECT_EQ(r.row(8), "---> inv");
    EXPECT_EQ(r.row(11), "Nothing.");
    // And that game ends with the lower score.
    auto again = play({"take treasure", "w"}, GetParam() + "xw<Enter>");
    EXPECT_EQ(cells(*again.console, 13, 19, 62), inside_circle(21, "Final score: 500 out of a possible 1000."));
}

INSTANTIATE_TEST_SUITE_P(Keys, GlittrixRestart,
                         ::testing::Values("Y", "y", "<Enter>", "<Space>", "q", "<Esc>", "<F1>", "0"));

TEST(GlittrixUpperCase, OnlyLettersAToZChange) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : std::vector<Case>{
             {"go west, young man", "GO WEST, YOUNG MAN"},
             {"`az{@AZ[", "`AZ{@AZ["},
             {"\x81\xE1\xFF x", "\x81\xE1\xFF X"},
             {"", ""},
         })
        EXPECT_EQ(upper_cased(c.in), c.out) << c.in;
}

}  // namespace
