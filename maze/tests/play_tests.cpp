// The maze screens and the game loop.
#include "maze.h"
#include "maze_search.h"

#include <console_testing>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using console::testing::run_program;
using maze_search::Position;

constexpr const char* novice = "1";
constexpr const char* expert = "2";

std::string repeat(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key;
    return s;
}

bool is_bump(const std::string& line) { return line == "tone 275 2"; }

int bumps(const std::vector<std::string>& trace) {
    int n = 0;
    for (const auto& line : trace) n += is_bump(line) ? 1 : 0;
    return n;
}

// The text of len cells from row, col, as the console reads the glyphs back.
std::string cells(const console::Console& con, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(con.screen_char(row, c));
    return s;
}

// The player: the only pixels in colours 1 and 2. Its centre and colour.
struct Player {
    int x = 0, y = 0, colour = 0;
    bool operator==(const Player&) const = default;
};

std::optional<Player> find_player(const console::Snapshot& s) {
    int x0 = 320, x1 = -1, y0 = 200, y1 = -1, colour = 0, count = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int p = maze_search::colour_at(s, x, y);
            if (p != 1 && p != 2) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            colour = p;
            ++count;
        }
    if (count == 0) return std::nullopt;
    const Player p{(x0 + x1) / 2, (y0 + y1) / 2, colour};
    // A whole plus sign of one colour, nothing else.
    if (count != 5 || x1 - x0 != 2 || y1 - y0 != 2) return std::nullopt;
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (maze_search::colour_at(s, p.x + dx, p.y + dy) != colour) return std::nullopt;
    return p;
}

// The start of a game: the drawn maze with the player on it.
console::Snapshot game_start(const char* level) { return run_program(run_mazelock, {.keys = level}).screen; }

// ---------------------------------------------------------------- drawing

using Polyline = std::vector<Position>;

const std::vector<Polyline> expert_walls = {
    {{174, 199}, {174, 120}, {318, 120}, {318, 80}, {174, 80}, {174, 0}},
    {{136, 199}, {136, 120}, {0, 120}, {0, 80}, {136, 80}, {136, 0}},
};
const std::vector<Polyline> novice_walls = {
    {{136, 20}, {136, 0}},
    {{174, 20}, {174, 0}},
    {{136, 199}, {136, 150}},
    {{174, 199},
     {174, 170},
     {318, 170},
     {318, 20},
     {0, 20},
     {0, 150},
     {294, 150},
     {294, 40},
     {24, 40},
     {24, 130},
     {270, 130},
     {270, 60},
     {48, 60},
     {48, 110},
     {246, 110},
     {246, 80},
     {72, 80},
     {72, 95},
     {219, 95}},
};

struct LegendText {
    int row, col;
    std::string text;
};
const std::vector<LegendText> legend = {
    {25, 18, "start"},         {1, 19, "end"},        {23, 25, "ESC to quit"}, {1, 1, "move with"},
    {2, 1, "Alt =, Shift F1"}, {1, 25, "Cntrl Home"}, {2, 25, " and `5'"},
};

std::set<Position> wall_pixels(const std::vector<Polyline>& walls) {
    std::set<Position> px;
    for (const Polyline& line : walls)
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const auto [xa, ya] = line[i];
            const auto [xb, yb] = line[i + 1];
            for (int x = std::min(xa, xb); x <= std::max(xa, xb); ++x)
                for (int y = std::min(ya, yb); y <= std::max(ya, yb); ++y) px.insert({x, y});
        }
    return px;
}

bool in_legend(int x, int y) {
    for (const LegendText& t : legend) {
        const int left = (t.col - 1) * 8, top = (t.row - 1) * 8;
        if (x >= left && x < left + 8 * static_cast<int>(t.text.size()) && y >= top && y < top + 8) return true;
    }
    return false;
}

// Outside the legend, colour 3 is exactly the walls; the legend texts read
// back wherever no wall crosses them; the player waits at the start.
TEST(MazeDrawing, LayoutsLegendAndPlayer) {
    struct Case {
        const char* level;
        const std::vector<Polyline>* walls;
    };
    for (const Case& c : {Case{novice, &novice_walls}, Case{expert, &expert_walls}}) {
        SCOPED_TRACE(c.level);
        auto r = run_program(run_mazelock, {.keys = c.level});
        ASSERT_EQ(r.console->screen_mode(), console::GRAPHICS_MEDIUM);
        const auto walls = wall_pixels(*c.walls);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool lit = maze_search::colour_at(r.screen, x, y) == 3;
                if (walls.contains({x, y}) ? !lit : (lit && !in_legend(x, y))) ++wrong;
            }
        EXPECT_EQ(wrong, 0);

        for (const LegendText& t : legend) {
            for (int i = 0; i < static_cast<int>(t.text.size()); ++i) {
                const int col = t.col + i;
                bool crossed = false;
                for (int x = (col - 1) * 8; x < col * 8; ++x)
                    for (int y = (t.row - 1) * 8; y < t.row * 8; ++y) crossed |= walls.contains({x, y});
                if (crossed) continue;
                EXPECT_EQ(r.console->screen_char(t.row, col),
                          static_cast<unsigned char>(t.text[static_cast<std::size_t>(i)]))
                    << t.text << " column " << col;
            }
        }
        // "start" on row 25 did not scroll the screen: the walls reach the bottom line.
        EXPECT_EQ(maze_search::colour_at(r.screen, 136, 199), 3);
        EXPECT_EQ(find_player(r.screen), (Player{160, 190, 2}));
    }
}

// ---------------------------------------------------------------- winning

TEST(MazePlay, ExpertWinsOnThe91stCtrlHome) {
    auto almost = run_program(run_mazelock, {.keys = std::string(expert) + repeat("<Ctrl-Home>", 90)});
    EXPECT_EQ(find_player(almost.screen).value_or(Player{}).y, 10);
    EXPECT_EQ(cells(*almost.console, 13, 2, 28), std::string(28, ' '));

    auto r = run_program(
        run_mazelock, {.keys = std::string(expert) + repeat("<Ctrl-Home>", 91) + "<snap:won>x<Up><Enter><snap:still>"});
    for (const char* snap : {"won", "still"}) {
        SCOPED_TRACE(snap);
        ASSERT_TRUE(r.snaps.contains(snap));
        const Player p = find_player(r.snaps[snap]).value_or(Player{});
        EXPECT_EQ(p.x, 160);
        EXPECT_EQ(p.y, 10);  // the winning move is not drawn
    }
    // The run ended in the wait for a blank, with the messages on screen.
    EXPECT_EQ(r.reason, console::ProgramStop::Reason::script_done);
    EXPECT_EQ(cells(*r.console, 13, 2, 28), "Congratulations, You won!!!!");
    EXPECT_EQ(cells(*r.console, 14, 2, 28), "Whoopee.  Hit any space bar.");
    EXPECT_EQ(bumps(r.trace), 0);
    const std::vector<std::string> tail(r.trace.end() - 4, r.trace.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"tone 200 2", "tone 150 1", "tone 100 2", "exit 0"}));
}

// After a win and after an accepted Escape the title comes back in the
// graphics mode's text grid, in colour 3, on a cleared screen.
TEST(MazePlay, TitleReturnsOnTheGraphicsScreen) {
    for (const std::string& keys : {std::string(expert) + repeat("<Ctrl-Home>", 91) + "<Space>",
                                    std::string(novice) + repeat("<Up>", 30) + "<Esc>"}) {
        SCOPED_TRACE(keys);
        auto r = run_program(run_mazelock, {.keys = keys});
        EXPECT_EQ(r.console->screen_mode(), console::GRAPHICS_MEDIUM);
        EXPECT_EQ(r.console->columns(), 40);
        EXPECT_EQ(r.row(4), std::string(11, ' ') + " MAZELOCK 101");
        EXPECT_EQ(r.row(6), "     Select difficulty level");
        EXPECT_EQ(r.row(10), "     3- Exit");
        EXPECT_EQ(r.row(12), "     Enter Selection");
        for (int row = 13; row <= 25; ++row) EXPECT_EQ(r.row(row), "") << row;
        std::set<int> colours;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) colours.insert(maze_search::colour_at(r.screen, x, y));
        EXPECT_EQ(colours, (std::set<int>{0, 3}));
        EXPECT_EQ(r.console->current_row(), 12);
        EXPECT_EQ(r.console->current_col(), 22);

        // And the menu works as before.
        auto again = run_program(run_mazelock, {.keys = keys + "3"});
        EXPECT_EQ(again.chained_to, "zorblatt");
    }
}

// Each game reads its layout from the start of the table again: the next
// game, of either level, starts on exactly the screen of a first game.
TEST(MazePlay, NextGameDrawsItsLayoutAfresh) {
    const std::string finished[] = {std::string(expert) + repeat("<Ctrl-Home>", 91) + "<Space>",
                                    std::string(novice) + repeat("<Up>", 30) + "<Esc>"};
    for (const std::string& first : finished) {
        for (const char* level : {novice, expert}) {
            SCOPED_TRACE(first.substr(0, 1) + " then " + level);
            const console::Snapshot fresh = game_start(level);
            const console::Snapshot next = run_program(run_mazelock, {.keys = first + level}).screen;
            int differ = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) differ += next.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST(MazeSearch, NoviceGoalCannotBeReached) {
    const maze_search::Reach novice_reach = maze_search::reachable(game_start(novice), true);
    EXPECT_FALSE(novice_reach.goal);
    EXPECT_TRUE(novice_reach.positions.contains({150, 88}));  // the dead end at the centre
    for (const auto& [x, y] : novice_reach.positions) {
        EXPECT_TRUE(x % 2 == 0 && y % 2 == 0 && x >= 2 && x <= 318 && y >= 2 && y <= 198) << x << "," << y;
    }
    // The same search finds the way out of the expert layout.
    EXPECT_TRUE(maze_search::reachable(game_start(expert), true).goal);
}

// The goal is x 140-180 above y = 10: from the corridor's left edge at
// x = 138 the player walks on up instead.
TEST(MazePlay, GoalEdges) {
    struct Case {
        int x;
        bool wins;
    };
    for (const Case& c : {Case{138, false}, Case{140, true}, Case{172, true}}) {
        SCOPED_TRACE(c.x);
        const auto walk = maze_search::walk_keys(game_start(expert), {c.x, 10});
        ASSERT_TRUE(walk.has_value());
        auto r = run_program(run_mazelock, {.keys = expert + *walk + "<Ctrl-Home>"});
        EXPECT_EQ(cells(*r.console, 13, 2, 28) == "Congratulations, You won!!!!", c.wins);
        EXPECT_EQ(find_player(r.screen).value_or(Player{}).y, c.wins ? 10 : 8);
    }
}

// ---------------------------------------------------------------- refusals

// Walls on even lines are met by the centre test (bump); the novice wall on
// the odd line y = 95 only by the look-ahead (silent); a look-ahead off the
// screen is no wall, so the bounds test bumps.
TEST(MazePlay, RefusedMovesAtWallsAndEdges) {
    struct Case {
        const char* level;
        Position at;
        std::string key;
        bool bump;
    };
    const Case cases[] = {
        {novice, {150, 98}, "<Ctrl-Home>", false},  // odd wall y = 95 above
        {novice, {150, 92}, "<Shift-F1>", false},   // odd wall y = 95 below
        {novice, {150, 108}, "<Shift-F1>", true},   // wall y = 110
        {novice, {244, 100}, "<Alt-=>", true},      // wall x = 246
        {expert, {138, 190}, "5", true},            // corridor wall x = 136
        {expert, {172, 190}, "<Alt-=>", true},      // corridor wall x = 174
        {expert, {2, 100}, "5", true},              // look-ahead at x = -1, then x = 0 out of bounds
        {expert, {316, 100}, "<Alt-=>", true},      // bay wall x = 318
        {expert, {138, 2}, "<Ctrl-Home>", true},    // look-ahead at y = -1, then y = 0 out of bounds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " at " + std::to_string(c.at.first) + "," + std::to_string(c.at.second) +
                     " " + c.key);
        const auto walk = maze_search::walk_keys(game_start(c.level), c.at);
        ASSERT_TRUE(walk.has_value());
        auto r = run_program(run_mazelock, {.keys = c.level + *walk + "<snap:there>" + c.key + c.key});
        ASSERT_TRUE(r.snaps.contains("there"));
        const Player there = find_player(r.snaps["there"]).value_or(Player{});
        EXPECT_EQ((Position{there.x, there.y}), c.at);
        EXPECT_EQ(bumps(r.trace), c.bump ? 2 : 0);
        // A refused move is no move: the player is neither redrawn nor recoloured.
        EXPECT_EQ(find_player(r.screen), there);
    }
}

// The screen edges, where the expert layout puts walls or the legend in
// front of them: with those wiped, the player walks up to the edge, and the
// next step is refused by the bounds test with the bump sound.
TEST(MazePlay, ScreenEdgesBump) {
    struct Case {
        const char* edge;
        std::function<void(console::Console&)> wipe;
        Position at;
        std::string key;
    };
    const Case cases[] = {
        {"left", [](console::Console& con) { con.draw_line(0, 82, 0, 118, 0); }, {2, 100}, "5"},
        {"right", [](console::Console& con) { con.draw_line(318, 82, 318, 118, 0); }, {318, 100}, "<Alt-=>"},
        {"bottom",
         [](console::Console& con) { con.locate(25, 18), con.print_text("     "); },
         {160, 198},
         "<Shift-F1>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        auto play_wiped = [&c](console::Console& con) {
            Mazelock game{con};
            game.selection = expert;
            con.set_screen_mode(console::GRAPHICS_MEDIUM);
            game.draw_maze();
            c.wipe(con);
            game.play();
        };
        const auto walk = maze_search::walk_keys(run_program(play_wiped, {.keys = ""}).screen, c.at);
        ASSERT_TRUE(walk.has_value());
        auto r = run_program(play_wiped, {.keys = *walk + "<snap:edge>" + c.key});
        const auto there = find_player(r.snaps["edge"]);
        ASSERT_TRUE(there.has_value());
        EXPECT_EQ((Position{there->x, there->y}), c.at);
        EXPECT_EQ(find_player(r.screen), there);
        EXPECT_EQ(bumps(r.trace), 1);
    }
}

// Holding Shift and F1 walks down onto the "start" legend; its lit pixels
// stop the player like walls: at the arm's end silently, at the centre
// with the bump. Every column of the corridor, against the drawn letters.
TEST(MazePlay, LegendLettersStopThePlayer) {
    const console::Snapshot start = game_start(expert);
    const auto lit = [&](int x, int y) { return maze_search::colour_at(start, x, y) == 3; };
    constexpr int presses = 6;
    int stopped_by_letters = 0;
    for (int x = 138; x <= 172; x += 2) {
        SCOPED_TRACE(x);
        int y = 190, moves = 0;
        bool bump = false;
        for (; moves < presses; ++moves) {
            if (lit(x, y + 3)) break;
            if (y + 2 > 198 || lit(x, y + 2)) {
                bump = true;
                break;
            }
            y += 2;
        }
        stopped_by_letters += y < 198 ? 1 : 0;

        const auto walk = maze_search::walk_keys(start, {x, 190});
        ASSERT_TRUE(walk.has_value());
        auto r = run_program(run_mazelock, {.keys = expert + *walk + repeat("<Shift-F1>", presses)});
        const Player p = find_player(r.screen).value_or(Player{});
        EXPECT_EQ((Position{p.x, p.y}), (Position{x, y}));
        EXPECT_EQ(bumps(r.trace), bump ? presses - moves : 0);
    }
    EXPECT_GT(stopped_by_letters, 0);
}

// Any extended key without a direction is a move on the spot: the player
// is redrawn in a new colour of 1 or 2, and the move counts.
TEST(MazePlay, OtherExtendedKeysMoveOnTheSpot) {
    for (const std::string key : {"<Up>", "<Left>", "<F2>", "<Alt-x>", "<Home>", "<Ctrl-Left>"}) {
        SCOPED_TRACE(key);
        std::string keys = expert;
        for (int i = 0; i < 16; ++i) keys += key + "<snap:" + std::to_string(i) + ">";
        auto r = run_program(run_mazelock, {.keys = keys});
        std::set<int> colours;
        for (int i = 0; i < 16; ++i) {
            const auto p = find_player(r.snaps[std::to_string(i)]);
            ASSERT_TRUE(p.has_value());
            EXPECT_EQ(p->x, 160);
            EXPECT_EQ(p->y, 190);
            colours.insert(p->colour);
        }
        EXPECT_EQ(colours, (std::set<int>{1, 2}));
        EXPECT_EQ(bumps(r.trace), 0);
    }
}

enum class EscapeOutcome { give_up_lines, nothing, title };

EscapeOutcome escape_after(const std::string& moves) {
    auto r = run_program(run_mazelock, {.keys = novice + moves + "<Esc>"});
    if (r.row(4) == std::string(11, ' ') + " MAZELOCK 101") return EscapeOutcome::title;
    const std::string give_up = cells(*r.console, 21, 1, 11) + "|" + cells(*r.console, 22, 1, 10);
    if (give_up == "you give up|too easily") return EscapeOutcome::give_up_lines;
    EXPECT_EQ(give_up, std::string(11, ' ') + "|" + std::string(10, ' '));
    return EscapeOutcome::nothing;
}

// Escape before give_up_limit moves shows the two lines, with exactly
// give_up_limit moves does nothing, after more moves goes to the title.
// The limit is drawn from 20-29; every count from 0 to 30 shows where.
// Moves on the spot count like steps to and fro.
TEST(MazePlay, EscapeGiveUpRule) {
    for (const auto& [there, back] : {std::pair{"<Up>", "<Down>"}, std::pair{"5", "<Alt-=>"}}) {
        SCOPED_TRACE(there);
        std::vector<EscapeOutcome> outcomes;
        std::string moves;
        for (int n = 0; n <= 30; ++n) {
            outcomes.push_back(escape_after(moves));
            moves += n % 2 == 0 ? there : back;
        }
        int limit = -1;
        for (int n = 0; n <= 30; ++n)
            if (outcomes[static_cast<std::size_t>(n)] == EscapeOutcome::nothing) limit = n;
        ASSERT_GE(limit, 20);
        ASSERT_LE(limit, 29);
        for (int n = 0; n <= 30; ++n) {
            const EscapeOutcome expected = n < limit    ? EscapeOutcome::give_up_lines
                                           : n == limit ? EscapeOutcome::nothing
                                                        : EscapeOutcome::title;
            EXPECT_EQ(outcomes[static_cast<std::size_t>(n)], expected) << n << " moves";
        }
    }
}

// The give-up lines stay through one-character keys until a used key (the
// digit 5 or an extended key) clears them, even one that is then refused.
TEST(MazePlay, GiveUpLinesStayUntilAUsedKey) {
    auto r = run_program(run_mazelock, {.keys = std::string(expert) + "<Esc><snap:shown>wT<Esc><Enter>6<snap:kept>" +
                                                repeat("5", 11) + "<snap:moved><Esc><snap:again>5<snap:bumped>"});
    const auto lines = [&](const char* snap) {
        return r.snaps[snap].row(21).substr(0, 11) + "|" + r.snaps[snap].row(22).substr(0, 10);
    };
    const std::string shown = "you give up|too easily", cleared = std::string(11, ' ') + "|" + std::string(10, ' ');
    EXPECT_EQ(lines("shown"), shown);
    EXPECT_EQ(lines("kept"), shown);
    EXPECT_EQ(find_player(r.snaps["kept"]), (Player{160, 190, 2}));
    EXPECT_EQ(lines("moved"), cleared);
    EXPECT_EQ(find_player(r.snaps["moved"]).value_or(Player{}).x, 138);
    EXPECT_EQ(lines("again"), shown);
    EXPECT_EQ(lines("bumped"), cleared);
    EXPECT_EQ(find_player(r.snaps["bumped"]), find_player(r.snaps["again"]));
    EXPECT_EQ(bumps(r.trace), 1);
}

// Walking along the novice wall at y = 95 from its open end puts the
// player's upper arm on the wall line; moving on erases those pixels.
TEST(MazePlay, PlayerWearsAwayTheOddWall) {
    const auto walk = maze_search::walk_keys(game_start(novice), {220, 96});
    ASSERT_TRUE(walk.has_value());
    auto r = run_program(run_mazelock, {.keys = novice + *walk + "<snap:end>55<snap:worn>"});
    const console::Snapshot& before = r.snaps["end"];
    const console::Snapshot& after = r.snaps["worn"];
    EXPECT_EQ(maze_search::colour_at(before, 218, 95), 3);
    EXPECT_EQ(maze_search::colour_at(before, 219, 95), 3);
    EXPECT_EQ(find_player(after), (Player{216, 96, find_player(after).value_or(Player{}).colour}));
    EXPECT_EQ(maze_search::colour_at(after, 218, 95), 0);  // worn away
    EXPECT_EQ(maze_search::colour_at(after, 219, 95), 3);
    EXPECT_EQ(maze_search::colour_at(after, 217, 95), 3);
    EXPECT_NE(maze_search::colour_at(after, 216, 95), 3);  // the arm is on the line now
    EXPECT_EQ(bumps(r.trace), 0);
}

}  // namespace
