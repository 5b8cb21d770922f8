// Which rows of the screen's text the line mode writes when.
#include "line_mode.h"

#include <gtest/gtest.h>

#include <map>

namespace console::lines {
namespace {

using Rows = std::map<int, std::string>;  // row (from 0) -> its text; the rest blank

// Rows left out of the map come back as empty strings, so a test names only the lines that matter.
// The keys must lie in 0 to 24, since the vector's [] does no range check.
std::vector<std::string> screen(const Rows& rows) {
    std::vector<std::string> out(25);
    for (const auto& [r, text] : rows) out[static_cast<std::size_t>(r)] = text;
    return out;
}

// A step of a run: the screen becomes `shows` at `at` (when given), and the
// rows due then are `writes`.
struct Step {
    // The times within a case go forward, and the stillness being tested is the gap between them.
    double at;
    // A bare {} leaves this empty, so the step only asks what is due and the screen stays as it
    // was; Rows{} is a real change, to a blank screen.
    std::optional<Rows> shows;
    // Compared whole and in order: {} asserts that nothing is written at this time.
    std::vector<std::string> writes;
    int selected = -1;  // the row of the marked choice, with `shows`
    int cursor = -1;    // the cursor's row, with `shows`
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> flushed;  // what the end of the run writes after the steps
};

TEST(LineModeWriter, WritesChangedRowsOnceTheScreenIsStill) {
    // The moment of stillness is 300: a screen last changed at 400 gives nothing at 699 and its
    // rows at 700. A row that keeps changing bounds the wait: at 1500 the last change is only 100
    // old, yet "menu", unchanged since 0, is due, while the time row is left for the flush.
    // Scrolling counts when several lines move together: "> look" and the two rows under it go
    // from 20-22 to 18-20 and are not repeated, but a lone "--->" moving from row 3 to 2 is
    // written again.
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
        {"a row that keeps changing does not hold back the still ones for ever",
         {{0, Rows{{0, "Time: 0"}, {2, "menu"}}, {}},
          {100, Rows{{0, "Time: 1"}, {2, "menu"}}, {}},
          {400, Rows{{0, "Time: 4"}, {2, "menu"}}, {}},
          {1000, Rows{{0, "Time: 10"}, {2, "menu"}}, {}},
          {1400, Rows{{0, "Time: 14"}, {2, "menu"}}, {}},
          {1500, {}, {"menu"}},
          {1600, Rows{{0, "Time: 16"}, {2, "menu"}}, {}}},
         {"Time: 16"}},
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
        {"the end of the run writes what is still pending, at once",
         {{0, Rows{{0, "Bye"}}, {}}, {100, {}, {}}},
         {"Bye"}},
    };
    for (const Case& c : cases) {
        // A new writer for each case, so rows written or pending in one cannot hide or add rows in
        // the next.
        RowWriter w;
        for (const Step& s : c.steps) {
            // The screen is shown before due() is asked. In the changing-time case the screen is
            // quiet from 400 to 1000; asked first, the step at 1000 would find it 600 old and
            // expect rows, where the new change has just restarted the wait.
            if (s.shows) w.show(screen(*s.shows), s.at, s.selected, s.cursor);
            // due() hands a row out once, so a later step with nothing new expects {}. A mismatch
            // does not stop the run; the message names the case and the time.
            EXPECT_EQ(w.due(s.at), s.writes) << c.what << ", at " << s.at;
        }
        // flush() takes no time and does not wait for stillness: "Bye", shown at 0 and not yet due
        // at 100, comes out here.
        EXPECT_EQ(w.flush(), c.flushed) << c.what;
        // The first flush must leave nothing pending, or the last rows would be written twice.
        EXPECT_TRUE(w.flush().empty()) << c.what;
    }
}

TEST(LineModeWriter, SettledOnceTheStillScreenIsWritten) {
    RowWriter w;
    EXPECT_FALSE(w.settled(0));  // nothing has been still for the moment yet
    // With no screen ever shown there is nothing to write, so the passing of 300 is enough.
    EXPECT_TRUE(w.settled(300));
    w.show(screen({{3, "Question 1"}}), 1000);
    EXPECT_FALSE(w.settled(1299));
    // Stillness alone does not settle the writer; the due() call below takes the pending row, and
    // the same question at the same time then gives true.
    EXPECT_FALSE(w.settled(1300));  // still, but not yet written
    EXPECT_EQ(w.due(1300), std::vector<std::string>{"Question 1"});
    EXPECT_TRUE(w.settled(1300));
    // Typing into a row leaves the rest of the screen written.
    w.show(screen({{3, "Question 1"}, {5, "> lo"}}), 1400);
    EXPECT_FALSE(w.settled(1400));
    // Row 5 is the one row pending, so leaving it out gives true; leaving out row 4 instead still
    // finds row 5 unwritten.
    EXPECT_TRUE(w.written_apart_from(5));
    EXPECT_FALSE(w.written_apart_from(4));
    w.show(screen({{3, "Question 1"}, {4, "Wrong."}, {5, "> look"}}), 1500);
    // "Wrong." in row 4 is now pending too, so leaving out the typed row is no longer enough.
    EXPECT_FALSE(w.written_apart_from(5));
}

}  // namespace
}  // namespace console::lines
