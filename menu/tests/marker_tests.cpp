// The return marker with missing, short and damaged files, and missing pictures.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace fixtures;

constexpr auto marker_at = static_cast<std::size_t>(pictures::return_marker_offset);

TEST(ZorblattMarker, MissingOrShortFileIsAFreshStartAndKeepsItsPictures) {
    struct Case {
        std::string what;
        bool present;
        std::size_t length;  // bytes of the fixture title bank kept
    };
    const Case cases[] = {
        {"missing", false, 0},
        {"empty", true, 0},
        {"short", true, 5000},
        {"ends just before the marker", true, marker_at},
    };
    const Bytes bank = bank_file(*pictures::find_bank("main"), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        write_all(f);
        f.remove("main.pac");
        f.remove("main.PAC");
        const Bytes kept(bank.begin(), bank.begin() + static_cast<long>(c.length));
        if (c.present) f.write("main.PAC", kept);

        auto r = run_menu(f, "f");
        EXPECT_EQ(trace_lines(r, "tone").size(), 12u);  // marker read as 0
        EXPECT_EQ(r.chained_to, "mazelock");
        if (!c.present) {
            EXPECT_FALSE(f.exists("main.pac") || f.exists("main.PAC"));  // not made
            continue;
        }
        // Extended with zero bytes up to the marker; what was there is kept.
        Bytes want = kept;
        want.resize(marker_at, 0);
        want.push_back(6);
        EXPECT_EQ(f.read("main.PAC"), want);
    }
}

// The marker is the only byte the menu ever writes: a full bank keeps every
// other byte, also through a chain of writes.
TEST(ZorblattMarker, WritingTheMarkerTouchesOnlyItsByte) {
    Folder f;
    write_all(f);
    const Bytes before = f.read("main.PAC");
    ASSERT_GT(before.size(), marker_at + 1);
    for (const std::string keys : {"c", "<Esc>", "e", "g"}) {
        run_menu(f, keys);
        Bytes now = f.read("main.PAC");
        now[marker_at] = 0;
        EXPECT_EQ(now, before) << keys;
    }
    EXPECT_EQ(f.read("main.PAC")[marker_at], 7);
}

// No picture file at all: the program runs through its title, menu, every
// joke and its strips without a crash or a hang, and still leaves by Esc.
TEST(ZorblattMissingFiles, EverythingMissingStillRunsAndLeaves) {
    Folder f;
    auto r = run_menu(f, "<Down><wait:500><Up>a<Down><wait:500><Esc>d<Esc>h<Esc>i<Home><Esc><PgDn><PgUp><Esc><Esc>");
    EXPECT_EQ(r.chained_to, "return");
    EXPECT_EQ(trace_lines(r, "tone").size(), 12u);
    EXPECT_FALSE(f.exists("main.pac"));
    for (int line = 0; line < 200; ++line)
        for (int x = 0; x < 80; ++x) ASSERT_EQ(video_byte(r.screen, x, line), 0);
}

// Markers the menu never writes. 4 and 8 make the strip specials fire at row 0
// of the menu strip (the trigger row starts at 0); the menu strip then goes on
// in the joke strip's window, scrolling by itself.
TEST(ZorblattMarker, FourOrEightPlayTheSpecialOverTheMenu) {
    struct Case {
        int marker;
        std::map<std::string, int> steps;
        int window_x;
    };
    const Case cases[] = {
        {4, {{"sinking", 21}, {"swallow frame", 0}, {"glide", 0}}, 25},
        {8, {{"sinking", 0}, {"swallow frame", 8}, {"glide", 56}}, 28},
        {1, {{"sinking", 0}, {"swallow frame", 0}, {"glide", 0}}, 0},
        {9, {{"sinking", 0}, {"swallow frame", 0}, {"glide", 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        Folder f;
        write_all(f, static_cast<std::uint8_t>(c.marker));
        std::map<std::string, int> steps;
        pictures::PictureWindow window;
        int top_row = -1;
        auto r = run_menu(f, "<wait:15000>", [&](Zorblatt& z) {
            z.on_step = [&steps](std::string_view s) { ++steps[std::string(s)]; };
            z.on_viewer_pass = [&, zp = &z] {
                window = zp->engine.window;
                top_row = zp->top_row;
            };
        });
        for (const auto& [name, count] : c.steps) EXPECT_EQ(steps[name], count) << name;
        EXPECT_TRUE(trace_lines(r, "tone").empty());
        EXPECT_EQ(window.x, c.window_x);
        EXPECT_EQ(top_row, c.marker == 4 || c.marker == 8 ? menu_rows - 76 : 0);
    }
}

// 10 or more, then PgUp: act_on_item finds no entry and shows the menu afresh,
// with the whole strip loaded again; the next PgUp goes on counting down.
TEST(ZorblattMarker, TenOrMoreThenPgUpShowsTheMenuAfresh) {
    struct Case {
        int marker;
        std::string keys;
        std::string chained_to;  // "" when the run ends in the viewer
        int x, y;                // the window that shows `shown` then
        ShownRow shown;
    };
    const Case cases[] = {
        {11, "<PgUp><Down><wait:15000>", "", 0, 112, {menu_tag, 224}},
        {255, "<PgUp><Down><wait:15000>", "", 0, 112, {menu_tag, 224}},
        {11, "<PgUp><PgUp>", "", 0, 30, {fakecred_tag, 0}},            // 10, then 9
        {12, "<PgUp><PgUp><PgUp><PgUp><PgUp>", "glittrix", 0, 0, {}},  // 11, 10, 9, 8, 7
        {10, "<PgDn>", "", 0, 112, {menu_tag, 0}},                     // 11 wraps to 0
        {255, "<PgDn><PgDn>", "", 25, 30, {idiot_tag, 0}},             // 0, then 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.marker) + " " + c.keys);
        Folder f;
        write_all(f, static_cast<std::uint8_t>(c.marker));
        auto r = run_menu(f, c.keys);
        EXPECT_EQ(r.chained_to, c.chained_to);
        if (c.chained_to.empty()) {
            EXPECT_EQ(shown_row(r.screen, c.x, c.y), c.shown);
        }
    }
}

}  // namespace
