// Which rows of the screen's text are said when: the rule of the line mode and of the page.
#include "announcer.h"

#include <gtest/gtest.h>

#include <map>

namespace console {
namespace {

using Rows = std::map<int, std::string>;  // row (from 0) -> its text; the rest blank

// Expands a sparse map into the 25 rows handed to show. Rows the map leaves out stay empty
// strings, so a step that drops a row of the step before blanks it on the screen. Keys must lie in
// 0 to 24, because the index is not checked.
std::vector<std::string> screen(const Rows& rows) {
    std::vector<std::string> out(25);
    for (const auto& [r, text] : rows) out[static_cast<std::size_t>(r)] = text;
    return out;
}

// A step of a run: the screen becomes `shows` at `at` (when given), and the
// rows due then are `writes`.
struct Step {
    // The time given to both show and due. The clock comes from the table, so no test sleeps;
    // times must not go backwards within a case.
    double at;
    // Without a value the screen is not shown again and the step only asks what is due. Rows{} is
    // something else: it shows a wholly blank screen, as the cleared screen case does at 400.
    std::optional<Rows> shows;
    // Compared exactly, order included. An empty list is a claim too: nothing may be due yet.
    // Pairs such as 299 with nothing and 300 with three rows pin the wait down from both sides.
    std::vector<std::string> writes;
    // Becomes the single bit 1u << selected in the mask given to show, and -1 becomes the empty
    // mask. A change of mark alone makes a row due: with the same two rows shown, moving from 1 to
    // 2 writes only "b. Maze", and taking the mark away writes nothing.
    int selected = -1;  // the row of the marked choice, with `shows`
    // Handed to show as it is. In the slow typing case "---> lo" stays unsaid from 1000 to 3000
    // while the cursor is in its row 1, and the finished line comes out after the cursor has gone
    // on to row 3. "Press [A] [B]  <B>" is said although the cursor stays in its row, since there
    // the text changed in the middle and did not grow or shrink at its end.
    int cursor = -1;    // the cursor's row, with `shows`
};

// One run on an Announcer of its own, so cases share no state and can be added or moved freely.
struct Case {
    const char* what;
    std::vector<Step> steps;
    // Empty when the steps have already written all there was to say.
    std::vector<std::string> flushed;  // what the end of the run writes after the steps
};

// The maze's menu answered, its counter at `count`.
Rows maze_menu_counting(const char* count) {
    // Only row 15 differs from call to call. Against the menu shown first, rows 11, 13 and 15 are
    // new at 400. Row 15 then changes at 500, 600 and 650, yet rows 11 and 13 are due at 700, 300
    // after their own last change. The count follows at 1100, 300 after its last change at 800.
    return {{3, "MAZE"},
            {5, "Level"},
            {7, "1- Novice"},
            {8, "2- Expert"},
            {11, "Enter Selection 1"},
            {13, "Please wait"},
            {15, std::string("Count: ") + count}};
}

// A menu under a picture of three rows that turns a step at each `step`.
Rows turning(int step) {
    // The letters are doubled so that a step can read on past C: step 0 gives A B C in rows 10 to
    // 12, step 1 gives B C A, step 2 gives C A B. Steps must stay in 0 to 3 to find a letter for
    // each row. Used at intervals of 200, no picture row is ever still for 300, which tests the
    // upper limit of the wait: "menu", shown at 0, is not due at 1499 but is at 1500.
    const std::string abc = "ABCABC";
    Rows rows{{0, "menu"}};
    for (int r = 0; r < 3; ++r) rows[10 + r] = abc.substr(static_cast<std::size_t>(step + r), 1);
    return rows;
}

// The wait is 300 from the last change: text that grows at 0, 200 and 400 is due at 700, not at
// 699. A row that changes over and over stops holding back the rows above it, so "menu" over the
// running "Time" is due at 300. Two quick steps are not enough for that: "OK." of 400 waits for
// the row below it, changed at 450, and both come at 750.
TEST(Announcer, WritesChangedRowsOnceTheScreenIsStill) {
    // What counts as new depends on the whole screen. Several lines found again higher up are a
    // scroll, and only the rows that came in are said; a single line met again, like "--->" moving
    // from row 3 to 2, is said anew. With one row of three changed just that row is said, but with
    // three of five changed it is a new page, and the unchanged "A. Yes" and "B. No" are said as
    // well.
    const Case cases[] = {
        {"nothing shown, nothing written", {{0, Rows{}, {}}, {1000, {}, {}}}, {}},
        {"a screen is written in row order once still",
         {{0, Rows{{5, "Question 1"}, {2, "QUIZ"}, {9, "A. yes"}}, {}},
          {299, {}, {}},
          {300, {}, {"QUIZ", "Question 1", "A. yes"}},
          {900, {}, {}}},
         {}},
        {"text drawn bit by bit waits for the last bit",
         {{0, Rows{{0, "You are"}}, {}},
          {200, Rows{{0, "You are in"}}, {}},
          {400, Rows{{0, "You are in a cave."}, {1, ">"}}, {}},
          {699, {}, {}},
          {700, {}, {"You are in a cave.", ">"}}},
         {}},
        {"only the rows that changed, each once",
         {{0, Rows{{0, "title"}, {3, "Question 1"}, {4, "A. yes"}}, {}},
          {300, {}, {"title", "Question 1", "A. yes"}},
          {1000, Rows{{0, "title"}, {3, "Question 2"}, {4, "A. yes"}}, {}},
          {1300, {}, {"Question 2"}},
          {5000, {}, {}}},
         {}},
        {"a change undone before the screen is still writes nothing",
         {{0, Rows{{1, "menu"}}, {}},
          {300, {}, {"menu"}},
          {400, Rows{{1, "menu"}, {2, "flash"}}, {}},
          {500, Rows{{1, "menu"}}, {}},
          {2000, {}, {}}},
         {}},
        {"a row that became blank is not written, and counts when it comes back",
         {{0, Rows{{1, "Press a key"}}, {}},
          {300, {}, {"Press a key"}},
          {400, Rows{}, {}},
          {800, {}, {}},
          {900, Rows{{1, "Press a key"}}, {}},
          {1200, {}, {"Press a key"}}},
         {}},
        {"a row that keeps changing does not hold back the still ones above it",
         {{0, Rows{{4, "Time: 0"}, {2, "menu"}}, {}},
          {100, Rows{{4, "Time: 1"}, {2, "menu"}}, {}},
          {200, Rows{{4, "Time: 2"}, {2, "menu"}}, {}},
          {299, {}, {}},
          {300, Rows{{4, "Time: 3"}, {2, "menu"}}, {"menu"}},
          {1000, Rows{{4, "Time: 10"}, {2, "menu"}}, {}},
          {1400, Rows{{4, "Time: 14"}, {2, "menu"}}, {}},
          {1600, Rows{{4, "Time: 16"}, {2, "menu"}}, {}}},
         {"Time: 16"}},
        {"a picture that keeps moving does not hold back the still rows for ever",
         {{0, turning(0), {}},
          {200, turning(1), {}},
          {400, turning(2), {}},
          {600, turning(0), {}},
          {800, turning(1), {}},
          {1000, turning(2), {}},
          {1200, turning(0), {}},
          {1400, turning(1), {}},
          {1499, {}, {}},
          {1500, {}, {"menu"}},
          {1600, turning(2), {}}},
         {"C", "A", "B"}},
        {"rows that scrolled up are not written again",
         {{0, Rows{{20, "> look"}, {21, "You are in a cave."}, {22, "Exits: W"}, {23, ">"}, {24, "status"}}, {}},
          {300, {}, {"> look", "You are in a cave.", "Exits: W", ">", "status"}},
          {400,
           Rows{{18, "> look"},
                {19, "You are in a cave."},
                {20, "Exits: W"},
                {21, "> get"},
                {22, "Taken."},
                {23, ">"},
                {24, "status"}},
           {}},
          {700, {}, {"> get", "Taken."}}},
         {}},
        {"moving the marked choice writes the row chosen",
         {{0, Rows{{1, "a. Quiz"}, {2, "b. Maze"}}, {}, 1},
          {300, {}, {"a. Quiz", "b. Maze"}},
          {400, Rows{{1, "a. Quiz"}, {2, "b. Maze"}}, {}, 2},
          {700, {}, {"b. Maze"}},
          {800, Rows{{1, "a. Quiz"}, {2, "b. Maze"}}, {}, -1},
          {1100, {}, {}},
          {1200, Rows{{1, "a. Quiz"}, {2, "b. Maze"}}, {}, 1},
          {1500, {}, {"a. Quiz"}}},
         {}},
        {"a list that scrolls in a window of the screen writes the rows that came in",
         {{0, Rows{{0, "MAIN MENU"}, {1, "Esc leave"}, {5, "a idiot"}, {6, "b quizzard"}, {7, "c eraser"}}, {}},
          {300, {}, {"MAIN MENU", "Esc leave", "a idiot", "b quizzard", "c eraser"}},
          {400, Rows{{0, "MAIN MENU"}, {1, "Esc leave"}, {5, "b quizzard"}, {6, "c eraser"}, {7, "d junkmail"}}, {}},
          {700, {}, {"d junkmail"}}},
         {}},
        {"one line met again a row higher is no scroll",
         {{0, Rows{{3, "--->"}, {4, "OK."}}, {}},
          {300, {}, {"--->", "OK."}},
          {400, Rows{{2, "--->"}, {3, "Huh?"}, {4, "OK."}}, {}},
          {700, {}, {"--->", "Huh?"}}},
         {}},
        {"a line typed slowly is written once, when the screen answers it",
         {{0, Rows{{0, "You are in a cave."}, {1, "--->"}}, {}, -1, 1},
          {300, {}, {"You are in a cave.", "--->"}},
          {1000, Rows{{0, "You are in a cave."}, {1, "---> lo"}}, {}, -1, 1},
          {3000, {}, {}},
          {3100, Rows{{0, "You are in a cave."}, {1, "---> l"}}, {}, -1, 1},  // Backspace
          {5000, {}, {}},
          {5100, Rows{{0, "You are in a cave."}, {1, "---> look"}, {2, "Dark."}, {3, "--->"}}, {}, -1, 3},
          {5400, {}, {"---> look", "Dark.", "--->"}}},
         {}},
        {"text the program writes over the cursor's row is no typing",
         {{0, Rows{{1, "Press [A] [B]  < >"}}, {}, -1, 1},
          {300, {}, {"Press [A] [B]  < >"}},
          {400, Rows{{1, "Press [A] [B]  <B>"}}, {}, -1, 1},
          {700, {}, {"Press [A] [B]  <B>"}}},
         {}},
        {"a new page is said whole, its rows that read as the last page's too",
         {{0, Rows{{1, "Question # 15"}, {4, "Is it?"}, {8, "A. Yes"}, {10, "B. No"}, {12, "C. Maybe"}}, {}},
          {300, {}, {"Question # 15", "Is it?", "A. Yes", "B. No", "C. Maybe"}},
          {1000, Rows{{1, "Question # 16"}, {4, "A test?"}, {8, "A. Yes"}, {10, "B. No"}, {12, "C. Only a test"}}, {}},
          {1300, {}, {"Question # 16", "A test?", "A. Yes", "B. No", "C. Only a test"}}},
         {}},
        {"a cleared screen's next text is a new page",
         {{0, Rows{{0, "Title"}, {2, "Press a key"}}, {}},
          {300, {}, {"Title", "Press a key"}},
          {400, Rows{}, {}},
          {700, {}, {}},
          {800, Rows{{0, "Title"}, {2, "Again"}}, {}},
          {1100, {}, {"Title", "Again"}}},
         {}},
        {"rows still while a counter runs are said, the counter once it stops",
         {{0, Rows{{3, "MAZE"}, {5, "Level"}, {7, "1- Novice"}, {8, "2- Expert"}, {11, "Enter Selection"}}, {}, -1, 11},
          {300, {}, {"MAZE", "Level", "1- Novice", "2- Expert", "Enter Selection"}},
          {400, maze_menu_counting("1"), {}},
          {500, maze_menu_counting("2"), {}},
          {600, maze_menu_counting("3"), {}},
          {650, maze_menu_counting("4"), {}},
          {700, {}, {"Enter Selection 1", "Please wait"}},
          {800, maze_menu_counting("5"), {}},
          {1099, {}, {}},
          {1100, {}, {"Count: 5"}}},
         {}},
        {"a row drawn letter by letter holds back the rows below it, not those above",
         {{0, Rows{{1, "Question 1"}, {8, "A. Yes"}, {10, "B. No"}, {19, "Press <A>"}}, {}},
          {300, {}, {"Question 1", "A. Yes", "B. No", "Press <A>"}},
          {400, Rows{{1, "Question 1"}, {8, "A. Yes"}, {10, "B. No"}, {19, "Press <A>"}, {20, "WRONG"}}, {}},
          {500,
           Rows{{1, "Question 1"},
                {8, "A. Yes"},
                {10, "B. No"},
                {19, "Press <A>"},
                {20, "WRONG"},
                {22, "The correct answer is: B"}},
           {}},
          {600,
           Rows{{1, "Question 1"},
                {8, "A. Yes"},
                {10, "B. NO"},
                {19, "Press <A>"},
                {20, "WRONG"},
                {22, "The correct answer is: B"}},
           {}},
          {800, {}, {}},
          {900, {}, {"B. NO", "WRONG", "The correct answer is: B"}}},
         {}},
        {"a row drawn in two quick steps is no counter: the rows above it wait for it",
         {{0, Rows{{7, "---> get"}}, {}},
          {300, {}, {"---> get"}},
          {400, Rows{{7, "---> get"}, {9, "OK."}, {11, "-"}}, {}},
          {450, Rows{{7, "---> get"}, {9, "OK."}, {11, "--->"}}, {}},
          {749, {}, {}},
          {750, {}, {"OK.", "--->"}}},
         {}},
        {"a moving picture says nothing until it stands still",
         {{0, Rows{{0, "menu"}, {1, "a. quiz"}, {2, "b. maze"}, {3, "c. cave"}}, {}},
          {300, {}, {"menu", "a. quiz", "b. maze", "c. cave"}},
          {400, Rows{{0, "menu"}, {1, "a. quiz"}, {2, "b. maze"}, {3, "c. cave"}, {10, "L"}, {11, "O"}, {12, "O"}}, {}},
          {700, Rows{{0, "menu"}, {1, "a. quiz"}, {2, "b. maze"}, {3, "c. cave"}, {11, "L"}, {12, "O"}, {13, "O"}}, {}},
          {900, Rows{{0, "menu"}, {1, "a. quiz"}, {2, "b. maze"}, {3, "c. cave"}, {12, "L"}, {13, "O"}, {14, "K"}}, {}},
          {1150, {}, {}},
          {1200, {}, {"L", "O", "K"}}},
         {}},
        {"the end of the run writes what is still pending, at once",
         {{0, Rows{{0, "Bye"}}, {}}, {100, {}, {}}},
         {"Bye"}},
    };
    for (const Case& c : cases) {
        Announcer w;
        for (const Step& s : c.steps) {
            // Shows before asking what is due at the same time. At 1000 "Time: 10" therefore
            // replaces "Time: 3", which had stood since 300, before it could be written. An absent
            // `shows` must skip the call, as dereferencing the empty optional is undefined.
            if (s.shows) w.show(screen(*s.shows), s.at, s.selected >= 0 ? 1u << s.selected : 0u, s.cursor);
            // due hands rows out and counts them as written, so it is called once a step. An
            // EXPECT lets the run go on after a mismatch, and later steps may then fail as a
            // consequence: look at the first failure of a case.
            EXPECT_EQ(w.due(s.at), s.writes) << c.what << ", at " << s.at;
        }
        // flush takes no time and does not wait: "Bye", shown at 0 and not due at 100, comes out
        // here, as does the picture shown last at 1600, in row order.
        EXPECT_EQ(w.flush(), c.flushed) << c.what;
        // A second flush finds nothing, which shows that the first one marked its rows as written.
        EXPECT_TRUE(w.flush().empty()) << c.what;
    }
}

// Follows one Announcer through a single timeline, so the order of the calls matters: each check
// rests on what was shown and written before it.
TEST(Announcer, SettledOnceTheStillScreenIsWritten) {
    Announcer w;
    // With nothing shown yet, stillness is counted from time 0, so the blank screen settles at
    // 300.
    EXPECT_FALSE(w.settled(0));  // nothing has been still for the moment yet
    EXPECT_TRUE(w.settled(300));
    w.show(screen({{3, "Question 1"}}), 1000);
    EXPECT_FALSE(w.settled(1299));
    // Being still is not enough. The row shown at 1000 has stood for 300 but is pending until due
    // hands it out; only then does the same question at the same time give true.
    EXPECT_FALSE(w.settled(1300));  // still, but not yet written
    EXPECT_EQ(w.due(1300), std::vector<std::string>{"Question 1"});
    EXPECT_TRUE(w.settled(1300));
    // Typing into a row leaves the rest of the screen written.
    w.show(screen({{3, "Question 1"}, {5, "> lo"}}), 1400);
    EXPECT_FALSE(w.settled(1400));
    // Row 5 is the only one pending, row 3 having been written at 1300. Leaving out row 4 instead
    // does not excuse row 5, so the next check is false.
    EXPECT_TRUE(w.said_apart_from(5));
    EXPECT_FALSE(w.said_apart_from(4));
    w.show(screen({{3, "Question 1"}, {4, "Wrong."}, {5, "> look"}}), 1500);
    // Now "Wrong." in row 4 is pending beside the typed row, so leaving out row 5 no longer
    // suffices.
    EXPECT_FALSE(w.said_apart_from(5));
}

}  // namespace
}  // namespace console
