// The joke screens: intros, the hand-over to the viewer, and the specials.
#include "fixtures.h"
#include "recorded_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace fixtures;

int line_offset(int line) { return (line & 1) * 8192 + (line / 2) * 80; }

// Reading a name that never occurred through operator[] gives 0, so tests can check for absent
// steps directly.
struct Steps {
    std::map<std::string, int> count;
};

// Counts the steps of the run by name.
std::function<void(Zorblatt&)> counting(Steps& steps, const std::function<void(Zorblatt&)>& more = {}) {
    // The extra setup runs after on_step is set, so it may replace that hook, but then it has to
    // do its own counting. Steps is held by reference and must outlive the run.
    return [&steps, more](Zorblatt& z) {
        z.on_step = [&steps](std::string_view step) { ++steps.count[std::string(step)]; };
        if (more) more(z);
    };
}

// The intro leaves the banner, the revealed picture (which covers the one
// drawn at once) and the strip's first 120 rows in its window.
TEST(ZorblattJokeIntro, EachJokeLeavesBannerPictureAndStrip) {
    struct Case {
        std::string key;
        std::string bank;
        int strip_x;
        std::uint8_t tag;
        int trigger_row;
    };
    const Case cases[] = {
        {"a", "idiotlod", 25, idiot_tag, -1},
        {"d", "junklod", 25, junkmail_tag, 540},
        {"h", "rannlod", 28, ranndumb_tag, 263},
        {"i", "fakelod", 0, fakecred_tag, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Folder f;
        write_all(f);
        Steps steps;
        struct Seen {
            bool done = false;
            int trigger_row = 0, top_row = -1;
            pictures::PictureWindow window;
        } seen;
        auto r = run_menu(f, c.key, counting(steps, [&seen](Zorblatt& z) {
                              z.on_viewer_pass = [&seen, zp = &z] {
                                  if (seen.done || zp->menu_active) return;
                                  seen = {true, zp->trigger_row, zp->top_row, zp->engine.window};
                              };
                          }));
        const pictures::Bank& bank = *pictures::find_bank(c.bank);
        const pictures::BankPicture* revealed = pictures::find_picture(bank, 3);

        std::array<std::uint8_t, 16384> want{};
        const auto paint = [&want, &bank](const pictures::BankPicture& p) {
            for (int row = 0; row < p.height; ++row)
                for (int col = 0; col < p.width; ++col)
                    want[static_cast<std::size_t>(line_offset(p.y + row) + p.x + col)] =
                        picture_byte(bank, p, row, col);
        };
        paint(*pictures::find_picture(bank, 1));
        if (revealed != nullptr) paint(*revealed);
        for (int row = 0; row < 120; ++row)
            for (int col = 0; col < 8; ++col) {
                const int b = col == 1 ? row & 0xFF : col == 2 ? row >> 8 : c.tag;
                want[static_cast<std::size_t>(line_offset(30 + row) + c.strip_x + col)] = static_cast<std::uint8_t>(b);
            }
        for (int line = 0; line < 200; ++line)
            for (int x = 0; x < 80; ++x) {
                const auto at = static_cast<std::size_t>(line_offset(line) + x);
                ASSERT_EQ(r.screen.video[at], want[at]) << "line " << line << ", byte " << x;
            }

        EXPECT_EQ(steps.count["banner"], 160);
        EXPECT_EQ(steps.count["whole"], revealed ? 1 : 0);
        EXPECT_EQ(steps.count["reveal"], revealed ? revealed->height / 2 : 0);
        ASSERT_TRUE(seen.done);
        EXPECT_EQ(seen.trigger_row, c.trigger_row);
        EXPECT_EQ(seen.top_row, 0);
        EXPECT_EQ(seen.window.x, c.strip_x);
        EXPECT_EQ(seen.window.y, 30);
        EXPECT_EQ(seen.window.height, 120);
        EXPECT_EQ(seen.window.width, 8);
    }
}

// The banner's first sweep wipes in the top 16 lines, the second all 18; the
// idiot intro's revealed picture reaches 12 lines below the one drawn at once.
TEST(ZorblattJokeIntro, BannerSweepsAndIdiotReveal) {
    Folder f;
    write_all(f);
    const pictures::Bank& bank = *pictures::find_bank("idiotlod");
    const auto& banner = *pictures::find_picture(bank, 1);
    const auto& whole = *pictures::find_picture(bank, 2);
    const auto& revealed = *pictures::find_picture(bank, 3);
    std::vector<int> after_first_sweep, bottom_after_whole;
    int banner_steps = 0;
    run_menu(f, "a", [&](Zorblatt& z) {
        z.on_step = [&, zp = &z](std::string_view step) {
            const auto mem = zp->con.graphics_memory();
            const auto at = [&mem](int x, int line) {
                return int{mem[static_cast<std::size_t>(line_offset(line) + x)]};
            };
            if (step == "banner" && ++banner_steps == 80) after_first_sweep = {at(79, 15), at(0, 16), at(79, 17)};
            if (step == "whole") bottom_after_whole = {at(0, 24 + whole.height - 1), at(0, 24 + whole.height)};
        };
    });
    EXPECT_EQ(after_first_sweep, (std::vector<int>{picture_byte(bank, banner, 15, 79), 0, 0}));
    EXPECT_EQ(revealed.height - whole.height, 12);
    EXPECT_EQ(bottom_after_whole, (std::vector<int>{picture_byte(bank, whole, whole.height - 1, 0), 0}));
}

// Moves the viewer to `row` (with scrolling stopped) on the first joke strip
// pass after the strip has loaded, as if the user had scrolled there.
std::function<void(Zorblatt&)> jump_to(int row) {
    return [row](Zorblatt& z) {
        // The done flag lives inside the hook and survives from pass to pass, so the row is set
        // once and the viewer is then free to move on. Passes during loading are skipped without
        // using up the jump.
        z.on_viewer_pass = [row, zp = &z, done = false]() mutable {
            if (done || zp->menu_active || zp->engine.strip_loading) return;
            done = true;
            zp->top_row = row;
        };
    };
}

TEST(ZorblattJunkmail, SinkingPlaysAtRow540ThenTheStripScrollsOnByItself) {
    Folder f;
    write_all(f);
    Steps steps;
    int trigger_after = 0;
    auto r = run_menu(f, "d<wait:5000>", counting(steps, [&trigger_after](Zorblatt& z) {
                          jump_to(540)(z);
                          auto jump = z.on_viewer_pass;
                          z.on_viewer_pass = [jump, &trigger_after, zp = &z] {
                              jump();
                              trigger_after = zp->trigger_row;
                          };
                      }));
    EXPECT_EQ(steps.count["sinking background"], 1);
    EXPECT_EQ(steps.count["sinking"], 21);
    EXPECT_EQ(trigger_after, -1);
    EXPECT_EQ(joke_row(r.screen, 25), (ShownRow{junkmail_tag, 580}));

    // The picture moved down two lines a step over the background; the last
    // step drew its top 16 lines down to line 169.
    const pictures::Bank& bank = *pictures::find_bank("chipdip");
    const auto& background = *pictures::find_picture(bank, 1);
    const auto& sinking = *pictures::find_picture(bank, 2);
    for (int line = 114; line < 200; ++line) {
        for (int x = 0; x < 28; ++x) {
            int want = 0;
            if (x >= 7 && x < 15 && line < 154) {
                want = picture_byte(bank, sinking, (line - 114) % 2, x - 7);
            } else if (x >= 7 && x < 15 && line < 170) {
                want = picture_byte(bank, sinking, line - 154, x - 7);
            } else if (line >= 162) {
                want = picture_byte(bank, background, line - 162, x);
            } else {
                continue;  // the intro picture
            }
            ASSERT_EQ(video_byte(r.screen, x, line), want) << "line " << line << ", byte " << x;
        }
    }
}

TEST(ZorblattJunkmail, PlaysOnceAndNotAgainOnASecondPass) {
    Folder f;
    write_all(f);
    Steps steps;
    auto r = run_menu(f, "d<Down><wait:8000><snap:end><Up><wait:8000><snap:top><Down><wait:8000>", counting(steps));
    EXPECT_EQ(joke_row(r.snaps["end"], 25), (ShownRow{junkmail_tag, 580}));
    EXPECT_EQ(joke_row(r.snaps["top"], 25), (ShownRow{junkmail_tag, 0}));
    EXPECT_EQ(joke_row(r.screen, 25), (ShownRow{junkmail_tag, 580}));
    // The total over all three passes, so the trip back up and the second way down added nothing.
    EXPECT_EQ(steps.count["sinking"], 21);

    // Opening the joke again arms it afresh.
    Steps again;
    Folder g;
    write_all(g);
    run_menu(g, "d<Down><wait:8000><Esc>d<Down><wait:8000>", counting(again));
    // Two openings of 21 steps each, in a separate run with its own folder and counter.
    EXPECT_EQ(again.count["sinking"], 42);
}

// After Esc from the junkmail strip before row 540, the animation plays over
// the menu when the menu strip reaches row 540.
TEST(ZorblattJunkmail, PlaysOverTheMenuAfterAnEarlyEsc) {
    Folder f;
    write_all(f);
    // Replaces the usual menu strip, whose 300 rows stop at top row 224 and could never reach 540.
    // With 700 rows the last top row is 700 - 76 = 624.
    write_strip(f, "FOOLMENU", 700, 16, menu_tag);
    Steps steps;
    run_menu(f, "d<Esc><Down><wait:30000>", counting(steps));
    EXPECT_EQ(steps.count["sinking"], 21);
}

TEST(ZorblattRanndumb, EightFramesAtRow263ThenTheGlideAtTheLastRow) {
    Folder f;
    write_all(f);
    Steps steps;
    std::vector<int> frame_tones;
    std::vector<int> rows_at_glide;
    const pictures::Bank& bank = *pictures::find_bank("swallow");
    auto r = run_menu(f, "h<wait:10000>", counting(steps, [&](Zorblatt& z) {
                          jump_to(263)(z);
                          z.on_step = [&, zp = &z](std::string_view step) {
                              ++steps.count[std::string(step)];
                              if (step == "swallow frame")
                                  frame_tones.push_back(zp->con.graphics_memory()[65 * 80 + 2]);
                              if (step == "glide") rows_at_glide.push_back(zp->top_row);
                          };
                      }));
    std::vector<int> want_tones;
    for (int n = 1; n <= 8; ++n) want_tones.push_back(picture_byte(bank, *pictures::find_picture(bank, n), 0, 0));
    EXPECT_EQ(frame_tones, want_tones);
    EXPECT_EQ(steps.count["glide"], 56);
    ASSERT_FALSE(rows_at_glide.empty());
    EXPECT_EQ(rows_at_glide.front(), 280);  // reached by itself after the frames
    EXPECT_EQ(joke_row(r.screen, 28), (ShownRow{ranndumb_tag, 280}));

    // The glide ends at line 126, byte column 0; its first drawing keeps only
    // its right-most byte column, at byte column 78 of line 112.
    const auto& glide = *pictures::find_picture(bank, 9);
    for (int col = 0; col < 24; ++col)
        EXPECT_EQ(video_byte(r.screen, col, 126), picture_byte(bank, glide, 0, col)) << col;
    EXPECT_EQ(video_byte(r.screen, 78, 112), picture_byte(bank, glide, 0, 23));
}

// A strip whose last_top_row is 263 plays only the second stage, with
// whatever the animation store holds.
TEST(ZorblattRanndumb, LastTopRow263PlaysOnlyTheGlide) {
    Folder f;
    write_all(f);
    write_strip(f, "ranndumb", 263 + 120, 8, ranndumb_tag);
    Steps steps;
    auto r = run_menu(f, "h<Down><wait:5000>", counting(steps, [](Zorblatt& z) {
                          // A store of one repeated byte: with both markers equal to it, every
                          // token is a short run of it.
                          z.engine.animation_store.fill(0x5A);
                      }));
    EXPECT_EQ(steps.count["swallow frame"], 0);
    EXPECT_EQ(steps.count["glide"], 56);
    EXPECT_EQ(video_byte(r.screen, 0, 126), 0x5A);
    EXPECT_EQ(joke_row(r.screen, 28), (ShownRow{ranndumb_tag, 263}));
}

// Every copy and pause of the intros and the specials, in order, as
// recorded (scripts/rerecord menu/tests/recorded/joke_steps.log after a
// deliberate change): each case's keys, then its log.
TEST(ZorblattJokeSteps, IntrosAndSpecialsCopyAndPauseInTheirOrder) {
    struct Case {
        std::string keys;
        int ranndumb_rows;
    };
    const Case cases[] = {
        {"a", ranndumb_rows},
        {"i", ranndumb_rows},
        {"d<Down><wait:8000>", ranndumb_rows},
        {"h<Down><wait:10000>", ranndumb_rows},
        // last_top_row 263 from the start: the glide alone
        {"h<Down><wait:5000>", 263 + 120},
    };
    std::vector<std::string> log;
    for (const Case& c : cases) {
        log.push_back("== keys " + c.keys + ", ranndumb rows " + std::to_string(c.ranndumb_rows));
        Folder f;
        write_all(f, 6);  // straight to the menu: no title in the log
        write_strip(f, "ranndumb", c.ranndumb_rows, 8, ranndumb_tag);
        run_menu(f, c.keys, recording(log));
    }
    EXPECT_TRUE(test_support::matches_recording(log, ZORBLATT_RECORDED "/joke_steps.log"));
}

}  // namespace
