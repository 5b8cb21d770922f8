// The menu, the strip viewer's keys and the dispatch to programs and jokes.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fixtures;

int marker_byte(const Folder& f) { return f.read("main.PAC").at(pictures::return_marker_offset); }

TEST(ZorblattMenu, FreshStartPlaysTheTitleThenShowsTheMenu) {
    Folder f;
    write_all(f);
    auto r = run_menu(f, "");
    EXPECT_EQ(r.reason, console::ProgramStop::Reason::script_done);
    EXPECT_EQ(trace_lines(r, "tone").size(), 12u);
    EXPECT_EQ(video_byte(r.screen, 40, 0), screen_byte(menu_screen_tone, 0));
    EXPECT_EQ(video_byte(r.screen, 40, 199), screen_byte(menu_screen_tone, 199));
    EXPECT_EQ(menu_row(r.screen), (ShownRow{menu_tag, 0}));
}

TEST(ZorblattMenu, ReturnMarkerSixSkipsTheTitleAndPgDnStartsGlittrix) {
    Folder f;
    write_all(f, 6);
    int item_at_menu = -1;
    auto r = run_menu(f, "<snap:menu><PgDn>", [&item_at_menu](Zorblatt& z) {
        z.on_viewer_pass = [&item_at_menu, zp = &z] {
            if (item_at_menu < 0) item_at_menu = zp->current_item;
        };
    });
    EXPECT_EQ(item_at_menu, 6);
    EXPECT_TRUE(trace_lines(r, "tone").empty());
    EXPECT_EQ(menu_row(r.snaps["menu"]), (ShownRow{menu_tag, 0}));
    EXPECT_EQ(r.chained_to, "glittrix");
    EXPECT_EQ(marker_byte(f), 7);
}

// Each program entry writes its number at the marker and starts its program;
// Esc writes 0 and leaves to "return". Nothing else in the file changes.
TEST(ZorblattMenu, EntriesWriteTheMarkerAndChain) {
    struct Case {
        std::string keys;
        std::string program;
        int marker;
    };
    const Case cases[] = {
        {"b", "quizzard", 2},
        {"B", "quizzard", 2},
        {"c", "eraser", 3},
        {"C", "eraser", 3},
        {"e", "zilwok", 5},
        {"E", "zilwok", 5},
        {"f", "mazelock", 6},
        {"F", "mazelock", 6},
        {"g", "glittrix", 7},
        {"G", "glittrix", 7},
        {"<Esc>", "return", 0},
        // keys that do nothing on the menu go by first
        {"zj0<End><F1><Left><Right>f", "mazelock", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Folder f;
        write_all(f, 9);
        const Bytes before = f.read("main.PAC");
        auto r = run_menu(f, c.keys);
        EXPECT_EQ(r.reason, console::ProgramStop::Reason::chained);
        EXPECT_EQ(r.chained_to, c.program);
        Bytes want = before;
        want[pictures::return_marker_offset] = static_cast<std::uint8_t>(c.marker);
        EXPECT_EQ(f.read("main.PAC"), want);
    }
}

// PgUp and PgDn step from current_item (the marker at start), wrapping to 0
// below 1 and at 10 without acting.
TEST(ZorblattMenu, PgUpAndPgDnStepAndWrap) {
    struct Case {
        int marker;
        std::string keys;
        std::string chained_to;  // "" when the run ends in the viewer
        int shown_tag;           // tag of the strip on screen then
    };
    const Case cases[] = {
        {0, "<PgDn>", "", idiot_tag},
        {6, "<PgDn>", "glittrix", 0},
        {6, "<PgUp>", "zilwok", 0},
        {3, "<PgUp>", "quizzard", 0},
        {2, "<PgUp>", "", idiot_tag},
        {7, "<PgDn>", "", ranndumb_tag},
        {9, "<PgDn>", "", menu_tag},               // 10 wraps to 0, nothing else
        {9, "<PgDn><PgDn>", "", idiot_tag},        // then entry 1
        {1, "<PgUp>", "", menu_tag},               // 0, nothing else
        {1, "<PgUp><PgUp>", "", menu_tag},         // stays 0
        {1, "<PgUp><PgDn><PgDn>", "quizzard", 0},  // 0, 1 (idiot), 2 from the joke strip
        {0, "<PgUp>", "", menu_tag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.marker) + " " + c.keys);
        Folder f;
        write_all(f, static_cast<std::uint8_t>(c.marker));
        auto r = run_menu(f, c.keys);
        EXPECT_EQ(r.chained_to, c.chained_to);
        if (!c.chained_to.empty()) continue;
        const int x = c.shown_tag == menu_tag ? 0 : c.shown_tag == ranndumb_tag ? 28 : 25;
        const int y = c.shown_tag == menu_tag ? 112 : 30;
        EXPECT_EQ(shown_row(r.screen, x, y), (ShownRow{c.shown_tag, 0}));
    }
}

struct Pass {
    int top_row = 0;
    int scroll_step = 0;
};

// Runs with a marker of 6 (no title) and records every viewer pass.
console::testing::RunResult run_recorded(const Folder& f, const std::string& keys, std::vector<Pass>& passes) {
    return run_menu(f, keys, [&passes](Zorblatt& z) {
        z.on_viewer_pass = [&passes, zp = &z] { passes.push_back({zp->top_row, zp->engine.scroll_step}); };
    });
}

TEST(ZorblattViewer, ScrollingStopsByItselfAtBothEnds) {
    Folder f;
    write_all(f, 6);
    std::vector<Pass> passes;
    auto r = run_recorded(f, "<Down><wait:20000><snap:bottom><Up><wait:20000>", passes);
    EXPECT_EQ(menu_row(r.snaps["bottom"]), (ShownRow{menu_tag, 224}));
    EXPECT_EQ(menu_row(r.screen), (ShownRow{menu_tag, 0}));
    int highest = 0;
    bool stopped_at_bottom = false;
    for (const Pass& p : passes) {
        highest = std::max(highest, p.top_row);
        EXPECT_GE(p.top_row, 0);
        if (p.top_row == 224 && p.scroll_step == 0) stopped_at_bottom = true;
    }
    EXPECT_EQ(highest, 224);
    EXPECT_TRUE(stopped_at_bottom);
    EXPECT_EQ(passes.back().top_row, 0);
    EXPECT_EQ(passes.back().scroll_step, 0);
}

// A second Down stops; Up while scrolling down turns back at once.
TEST(ZorblattViewer, DownTwiceStopsAndUpReverses) {
    {
        Folder f;
        write_all(f, 6);
        std::vector<Pass> passes;
        auto r = run_recorded(f, "<Down><wait:1000><Down><snap:stopped><wait:3000>", passes);
        const ShownRow stopped = menu_row(r.snaps["stopped"]);
        EXPECT_EQ(stopped.tag, menu_tag);
        EXPECT_GT(stopped.row, 5);
        EXPECT_LT(stopped.row, 224);
        EXPECT_EQ(menu_row(r.screen), stopped);
        EXPECT_EQ(passes.back().top_row, stopped.row);
        EXPECT_EQ(passes.back().scroll_step, 0);
    }
    {
        Folder f;
        write_all(f, 6);
        std::vector<Pass> passes;
        auto r = run_recorded(f, "<Down><wait:1000><Up><wait:3000>", passes);
        EXPECT_EQ(menu_row(r.screen), (ShownRow{menu_tag, 0}));
        // Rows go up one a pass to the turn, then down one a pass to 0.
        std::size_t peak = 0;
        for (std::size_t i = 0; i < passes.size(); ++i)
            if (passes[i].top_row > passes[peak].top_row) peak = i;
        ASSERT_GT(passes[peak].top_row, 5);
        for (std::size_t i = peak + 1; i < passes.size() && passes[i - 1].top_row > 0; ++i)
            EXPECT_EQ(passes[i].top_row, passes[i - 1].top_row - 1) << "pass " << i;
    }
}

// Home shows row 0 again, also when top_row is 0 already: the window, wiped
// by the test on the first pass, is drawn again only with Home.
TEST(ZorblattViewer, HomeRedrawsRowZero) {
    struct Case {
        std::string keys;
        ShownRow shown;
    };
    const Case cases[] = {
        {"<wait:200>", {0, 0}},
        {"<wait:200><Home>", {menu_tag, 0}},
        {"<Down><wait:1000><Home><wait:1000>", {menu_tag, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Folder f;
        write_all(f, 6);
        bool wiped = false;
        auto r = run_menu(f, c.keys, [&wiped](Zorblatt& z) {
            z.on_viewer_pass = [&wiped, zp = &z] {
                if (wiped) return;
                wiped = true;
                for (int x = 0; x < 3; ++x) zp->con.graphics_memory()[56 * 80 + x] = 0;
            };
        });
        EXPECT_EQ(menu_row(r.screen), c.shown);
    }
}

// The viewer polls: with no key typed it goes on passing and reads the strip
// file to its end.
TEST(ZorblattViewer, NeverWaitsForAKey) {
    Folder f;
    write_all(f, 6);
    int passes = 0;
    bool loaded_while_idle = false;
    run_menu(f, "<wait:2000>", [&](Zorblatt& z) {
        z.on_viewer_pass = [&, zp = &z] {
            ++passes;
            if (!zp->engine.strip_loading && !zp->engine.strip_file_open()) loaded_while_idle = true;
        };
    });
    EXPECT_GT(passes, 100);
    EXPECT_TRUE(loaded_while_idle);
}

TEST(ZorblattJokeStrip, LettersDoNothingAndEscReturnsToTheMenuKeepingTheItem) {
    struct Case {
        std::string keys;
        std::string chained_to;
        ShownRow menu;  // what the menu window shows at the end
        ShownRow joke;  // what the idiot/junkmail window (x 25) shows at the end
    };
    const Case cases[] = {
        {"abcefgABCEFGhi", "", {}, {idiot_tag, 0}}, {"a<Esc>", "", {menu_tag, 0}, {}},
        {"d<Esc><PgDn>", "zilwok", {}, {}},  // current_item stayed 4
        {"a<Esc><Esc>", "return", {}, {}},          {"a<Esc>f", "mazelock", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Folder f;
        write_all(f);
        auto r = run_menu(f, c.keys);
        EXPECT_EQ(r.chained_to, c.chained_to);
        if (!c.chained_to.empty()) continue;
        if (c.menu.tag >= 0) {
            EXPECT_EQ(menu_row(r.screen), c.menu);
        }
        if (c.joke.tag >= 0) {
            EXPECT_EQ(joke_row(r.screen, 25), c.joke);
        }
    }
}

// Keys typed during an intro wait in the buffer and then act on the strip.
TEST(ZorblattJokeStrip, KeysTypedDuringTheIntroActOnTheJokeStrip) {
    Folder f;
    write_all(f);
    auto r = run_menu(f, "a<Down><wait:300>");
    const ShownRow shown = joke_row(r.screen, 25);
    EXPECT_EQ(shown.tag, idiot_tag);
    EXPECT_GT(shown.row, 0);

    Folder g;
    write_all(g);
    auto back = run_menu(g, "i<Esc>");
    EXPECT_EQ(menu_row(back.screen), (ShownRow{menu_tag, 0}));
}

}  // namespace
