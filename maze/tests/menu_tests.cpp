// The title and level menu, the way out, and the generation screen.
#include "maze.h"

#include <console_backend>
#include <console_testing>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::testing::run_program;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The title and menu as the screen shows them, rows 1-25.
std::vector<std::string> menu_rows() {
    // The index is the screen row less one: rows[3] is row 4. Rows not set here are expected to
    // read back as empty strings.
    std::vector<std::string> rows(25);
    rows[3] = blanks(11) + " MAZELOCK 101";
    rows[5] = blanks(5) + "Select difficulty level";
    rows[7] = blanks(5) + "1- Novice";
    rows[8] = blanks(5) + "2- Expert";
    rows[9] = blanks(5) + "3- Exit";
    rows[11] = blanks(5) + "Enter Selection";
    return rows;
}

std::vector<std::string> rows_of(const console::Snapshot& s) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(s.row(r));
    return rows;
}

bool has_sound(const std::vector<std::string>& trace) {
    for (const auto& line : trace)
        if (line.starts_with("tone") || line == "beep") return true;
    return false;
}

TEST(MazeMenu, TitleAndMenuOnA40ColumnTextScreen) {
    // With no keys the run stops at the menu's first read. The prompt fills columns 6 to 20 and a
    // blank follows in 21, which puts the cursor at column 22.
    auto r = run_program(run_mazelock, {.keys = ""});
    EXPECT_EQ(r.console->screen_mode(), console::TEXT);
    EXPECT_EQ(r.console->columns(), 40);
    EXPECT_EQ(rows_of(r.screen), menu_rows());
    EXPECT_EQ(r.screen.attr_at(4, 13), 7);
    EXPECT_EQ(r.console->current_row(), 12);
    EXPECT_EQ(r.console->current_col(), 22);
}

// Keys outside "1"-"3" leave no trace on the screen, and the loop goes on
// reading: a "3" after them still lands on column 22.
TEST(MazeMenu, OtherKeysAreDroppedSilently) {
    // "0" and "4" lie just outside the accepted range, "/" and ":" just outside the digits; the
    // rest are control and extended keys.
    for (const std::string key : {"a", "Z", "0", "4", "/", ":", "<Esc>", "<Enter>", "<Space>", "<Backspace>", "<F1>",
                                  "<Up>", "<Alt-=>", "<Alt-179>"}) {
        SCOPED_TRACE(key);
        auto r = run_program(run_mazelock, {.keys = key + key + key});
        EXPECT_EQ(rows_of(r.screen), menu_rows());
        EXPECT_EQ(r.console->current_row(), 12);
        EXPECT_EQ(r.console->current_col(), 22);
        EXPECT_FALSE(has_sound(r.trace));

        auto then_exit = run_program(run_mazelock, {.keys = key + "3"});
        EXPECT_EQ(then_exit.chained_to, "zorblatt");
        EXPECT_EQ(then_exit.row(12), blanks(5) + "Enter Selection 3");
    }
}

TEST(MazeMenu, ThreeEchoesThenStartsTheMenuProgram) {
    auto r = run_program(run_mazelock, {.keys = "3"});
    EXPECT_EQ(r.reason, console::ProgramStop::Reason::chained);
    EXPECT_EQ(r.chained_to, "zorblatt");
    auto expected = menu_rows();
    expected[11] = blanks(5) + "Enter Selection 3";
    EXPECT_EQ(rows_of(r.screen), expected);  // no "Please wait" line
    EXPECT_EQ(r.screen.char_at(12, 22), '3');
    // The chain entry is expected second from the end. The size check must stop the test first,
    // since size() - 2 would wrap round on a shorter trace.
    ASSERT_GE(r.trace.size(), 2u);
    EXPECT_EQ(r.trace[r.trace.size() - 2], "chain zorblatt");
}

// What the generation screen showed each time a counter value was written.
struct CounterView {
    float counter;
    std::string row20, row21;
};

struct GenerationRun {
    std::vector<CounterView> views;
    std::vector<std::string> first_rows;  // rows 1-25 when the first value showed
    console::ScreenMode mode_after = console::TEXT;
};

// Runs the game with a hook that stores the counter together with the rows on screen at that
// moment, so number and text can be compared later. The screen mode is read after the run has
// stopped.
GenerationRun watch_generation(const std::string& keys) {
    GenerationRun g;
    auto entry = [&g](console::Console& con) {
        Mazelock game{con};
        game.on_counter_shown = [&] {
            const auto s = con.snapshot();
            if (g.views.empty()) g.first_rows = rows_of(s);
            g.views.push_back({game.counter, s.row(20), s.row(21)});
        };
        game.run();
    };
    auto r = run_program(entry, {.keys = keys});
    g.mode_after = r.console->screen_mode();
    return g;
}

TEST(MazeGeneration, CountersRunToTheirLimitsWithTheColonCovered) {
    struct Case {
        std::string key;
        float first_limit, work_size;
    };
    // In both cases the first limit is two fifths of work_size: 180 of 450 and 360 of 900.
    for (const Case& c : {Case{"1", 180, 450}, Case{"2", 360, 900}}) {
        SCOPED_TRACE(c.key);
        const GenerationRun g = watch_generation(c.key);
        ASSERT_FALSE(g.views.empty());

        auto expected = menu_rows();
        expected[11] = blanks(5) + "Enter Selection " + c.key;
        expected[13] = "Please wait while I generate the maze.";
        expected[19] = "Calculating 1000";
        EXPECT_EQ(g.first_rows, expected);

        // Values before the pause have row 21 empty, after it "Oh, yea".
        EXPECT_EQ(g.views.front().counter, 1);
        // i becomes the index of the first view after the pause. The two asserts below the loop
        // guarantee a view on each side of it, so that i - 1 and i are valid.
        std::size_t i = 0;
        for (; i < g.views.size() && g.views[i].row21.empty(); ++i) {
            EXPECT_LE(g.views[i].counter, c.first_limit);
        }
        ASSERT_GT(i, 0u);
        ASSERT_LT(i, g.views.size());
        // A step is at most 6, so the last value before the pause lies within 6 below the limit
        // and the next within 6 above it. For 180 that means above 174 up to 180, then above 180
        // up to 186.
        EXPECT_GT(g.views[i - 1].counter, c.first_limit - 6);
        EXPECT_GT(g.views[i].counter, c.first_limit);
        EXPECT_LE(g.views[i].counter, c.first_limit + 6);
        for (std::size_t k = i; k < g.views.size(); ++k) {
            EXPECT_EQ(g.views[k].row21, "Oh, yea");
            EXPECT_LE(g.views[k].counter, c.work_size);
        }
        // The same reasoning at the end: for 450 the last value shown must be above 444, or
        // another step would still have fitted.
        EXPECT_GT(g.views.back().counter, c.work_size - 6);

        for (std::size_t k = 0; k < g.views.size(); ++k) {
            const CounterView& v = g.views[k];
            // The thousands are only text: a counter of 7 reads "Calculating 7000". The step check
            // also spans the pause, so the counter has to carry on from its old value there.
            EXPECT_EQ(v.row20, "Calculating " + std::to_string(static_cast<int>(v.counter)) + "000");
            if (k > 0) {
                const float step = v.counter - g.views[k - 1].counter;
                EXPECT_GE(step, 1);
                EXPECT_LE(step, 6);
            }
        }
        EXPECT_EQ(g.mode_after, console::GRAPHICS_MEDIUM);
    }
}

// A back-end that keeps pace with the clock, so that it sees every frame a
// person would see: it types one key and notes each new text of row 21.
struct Row21Watcher final : console::Backend {
    // Null while the console is being built, because its constructor already needs this back-end;
    // present returns at once as long as it is null.
    console::Console* con = nullptr;
    std::string key;
    bool typed = false;
    std::vector<std::string> texts;

    bool realtime() const override { return true; }
    void present(const console::Frame&, bool, double) override {
        if (!con) return;
        std::string cells;
        // Reads all 40 cells, blanks included, so letters left over from a longer earlier text
        // would show up in the comparison.
        for (int col = 1; col <= 40; ++col) cells += static_cast<char>(con->screen_char(21, col));
        // Compares with the latest text only: repeated frames collapse into one entry, while a
        // text that comes back later is noted again.
        if (texts.empty() || texts.back() != cells) texts.push_back(cells);
    }
    void speaker(double, float) override {}
    void poll_input(console::InputSink& sink) override {
        if (!typed) sink.key(key);
        typed = true;
    }
    // True as soon as the single key has been handed over, as there is no more input to come.
    bool input_exhausted() const override { return typed; }
    void sleep_until(double) override {}
};

// During the pause row 21 reads "Whoops, where was I?"; "Oh, yea" and its
// blanks then cover it completely.
TEST(MazeGeneration, WhoopsLineShowsDuringThePauseThenIsCovered) {
    for (const std::string key : {"1", "2"}) {
        SCOPED_TRACE(key);
        Row21Watcher watcher;
        watcher.key = key;
        console::Console con(watcher, {});
        watcher.con = &con;
        // The console is driven directly here, without run_program, so the exception that ends the
        // run must be caught in the test.
        try {
            run_mazelock(con);
        } catch (const console::ProgramStop&) {}
        // con is declared after watcher and so destroyed first; with the pointer cleared, a
        // present call during that destruction cannot read the console.
        watcher.con = nullptr;
        ASSERT_GE(watcher.texts.size(), 3u);
        // Just the first three texts count; whatever row 21 shows afterwards is ignored. The
        // assert above keeps begin() + 3 inside the vector.
        const std::vector<std::string> seen(watcher.texts.begin(), watcher.texts.begin() + 3);
        EXPECT_EQ(seen,
                  (std::vector<std::string>{blanks(40), "Whoops, where was I?" + blanks(20), "Oh, yea" + blanks(33)}));
    }
}

TEST(MazeTable, ReadingPastTheEndGivesTheEndMarker) {
    auto entry = [](console::Console& con) {
        Mazelock game{con};
        // The table has 82 numbers, so reading starts at index 81. The first read takes the final
        // -1 and moves the position to 82; the second finds nothing left, gives -1 again and
        // leaves the position at 82.
        game.read_position = maze_table.size() - 1;
        EXPECT_EQ(game.read_number(), -1);
        EXPECT_EQ(game.read_number(), -1);
        EXPECT_EQ(game.read_position, maze_table.size());
    };
    run_program(entry, {.keys = ""});
    // Entries 25 and 26 of the table: the end of the expert layout's last polyline and the end of
    // the layout. A wrong expert_layout_length would miss this pair.
    EXPECT_EQ(maze_table[expert_layout_length - 2], -1);
    EXPECT_EQ(maze_table[expert_layout_length - 1], -1);
}

}  // namespace
