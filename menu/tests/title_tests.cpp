// Start-up: palette, dissolve tables, loading text and the title steps.
#include "fixtures.h"
#include "recorded_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <numeric>
#include <set>
#include <utility>

namespace {

using namespace fixtures;
using console::testing::run_program;

const pictures::Bank& main_bank() { return *pictures::find_bank("main"); }
// The result is dereferenced unchecked, so n must be a number in the title bank; the lookup can
// give a null pointer for others.
const pictures::BankPicture& main_picture(int n) { return *pictures::find_picture(main_bank(), n); }

// Runs start-up and the title alone (no menu after it).
console::testing::RunResult run_title(const Folder& f, const std::function<void(Zorblatt&)>& prepare = {}) {
    // The program object lives only inside this lambda, so a test has to read its state through
    // hooks or copy it out before the run ends.
    return run_program(
        [&prepare](console::Console& con) {
            Zorblatt program{con};
            // Hooks go in before start_up, so that they see each step from the beginning. start_up
            // must come before play_title, since it fills the tables the dissolve works from.
            if (prepare) prepare(program);
            program.start_up();
            program.play_title();
        },
        {.directory = f.path(), .program_name = "zorblatt"});
}

TEST(ZorblattLoadingText, TenLinesOfAtMost40FormingOneSentence) {
    EXPECT_EQ(loading_text[0], "This rather lengthy incoherent sentence");
    EXPECT_EQ(loading_text[1], "is here for the express purpose of");
    EXPECT_EQ(loading_text[4], "stupid file to load from your disk drive");
    EXPECT_EQ(loading_text[9], "just forget I said it.");
    // This line fills the 40-column screen exactly; one more character would no longer fit on its
    // row.
    EXPECT_EQ(loading_text[4].size(), 40u);
    for (std::size_t i = 0; i < loading_text.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(loading_text[i].size(), 40u);
        EXPECT_FALSE(loading_text[i].empty());
        // One sentence: the only full stop ends the last line.
        EXPECT_EQ(loading_text[i].find('.'), i == 9 ? loading_text[i].size() - 1 : std::string_view::npos);
    }
}

// On a fresh start the text stands on rows 4-13 of the 40-column graphics
// screen while the title bank loads.
TEST(ZorblattLoadingText, StartsOnRow4OfTheGraphicsScreen) {
    Folder f;
    write_all(f);
    std::vector<std::string> rows;
    auto r = run_menu(f, "", [&rows](Zorblatt& z) {
        z.on_step = [&rows, &z](std::string_view step) {
            if (step != "loading text") return;
            // The screen is captured inside the hook because the title pictures are drawn over the
            // text later in the run.
            const console::Snapshot s = z.con.snapshot();
            for (int row = 1; row <= 25; ++row) rows.push_back(s.row(row));
        };
    });
    // Exactly 25 rows means the step was reported once: no report would give 0 and two would give
    // 50. It also guards the indexing below.
    ASSERT_EQ(rows.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        // Screen rows count from 1 and the text from 0, so row 4 shows loading_text[0] and row 13
        // shows loading_text[9]. The other fifteen rows must be blank.
        const std::string want = row >= 4 && row <= 13 ? std::string(loading_text[row - 4]) : "";
        EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], want);
    }
    // write_all leaves the return marker at 0, which is a fresh start, so the title with its tone
    // sweep plays after the text.
    EXPECT_EQ(trace_lines(r, "tone").size(), 12u);
}

TEST(ZorblattStartUp, MenuPaletteIsBlackLightCyanLightRedWhite) {
    Folder f;
    auto r = run_program(
        [](console::Console& con) {
            Zorblatt program{con};
            program.start_up();
            for (int colour = 0; colour < 4; ++colour) con.set_pixel(colour, 0, colour);
        },
        {.directory = f.path()});
    EXPECT_EQ(r.console->screen_mode(), console::GRAPHICS_MEDIUM);
    EXPECT_EQ(r.console->columns(), 40);
    // These are the standard 16-colour numbers: 0 black, 11 light cyan, 12 light red, 15 white.
    const std::array<int, 4> want = {0, 11, 12, 15};
    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ(r.screen.pixel(colour, 0), want[static_cast<std::size_t>(colour)]);
}

TEST(ZorblattStartUp, DissolveTablesArePermutationsWithFixedLastEntries) {
    Folder f;
    std::array<int, 20> columns{};
    std::array<int, 89> pairs{}, phases{};
    for (int run = 0; run < 2; ++run) {
        run_program(
            [&](console::Console& con) {
                Zorblatt program{con};
                program.start_up();
                if (run == 0) {
                    columns = program.column_order;
                    pairs = program.pair_order;
                    phases = program.column_phase;
                } else {
                    // The generator is never reseeded: every run makes the same tables.
                    EXPECT_EQ(program.column_order, columns);
                    EXPECT_EQ(program.pair_order, pairs);
                    EXPECT_EQ(program.column_phase, phases);
                }
            },
            {.directory = f.path()});
    }
    // Copies are sorted and compared with 0, 1, 2 and so on, which holds only if each number
    // occurs once. The originals stay unsorted for the checks of their last entries.
    auto sorted_columns = columns;
    std::sort(sorted_columns.begin(), sorted_columns.end());
    std::array<int, 20> identity20{};
    std::iota(identity20.begin(), identity20.end(), 0);
    EXPECT_EQ(sorted_columns, identity20);
    auto sorted_pairs = pairs;
    std::sort(sorted_pairs.begin(), sorted_pairs.end());
    std::array<int, 89> identity89{};
    std::iota(identity89.begin(), identity89.end(), 0);
    EXPECT_EQ(sorted_pairs, identity89);
    EXPECT_EQ(columns[19], 19);
    EXPECT_EQ(pairs[88], 88);
    // Phases are not a permutation: 89 values share the range 0 to 18, so repeats are bound to
    // occur. 19 is never a starting phase, although there are 20 columns.
    for (const int p : phases) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 18);
    }
    // An untouched table 0 to 19 would pass the permutation and last-entry checks too, so this one
    // is needed to show that shuffling took place.
    EXPECT_NE(columns, identity20);  // the draws did move something
}

TEST(ZorblattTitle, DissolveCopiesEveryByteColumnOfEveryLinePairOnce) {
    Folder f;
    write_all(f);
    const pictures::BankPicture& p = main_picture(4);
    std::vector<std::pair<int, int>> copies;  // source offset, screen offset
    std::array<int, 89> phases_before{}, phases_after{};
    run_title(f, [&](Zorblatt& z) {
        z.on_step = [&, zp = &z](std::string_view step) {
            // The upwards build comes after the dissolve, so its steps are the point where all
            // 1780 copies are done and the phases can be read again.
            if (step == "upwards" && copies.size() == 1780) phases_after = zp->column_phase;
            if (step != "dissolve") return;
            if (copies.empty()) phases_before = zp->column_phase;
            const pictures::CopySettings& c = zp->engine.copy_settings;
            EXPECT_EQ(c.bytes_per_line, 1);
            // After one byte the copy skips the rest of the row and lands on the same column one
            // row down, so each copy moves one byte column of two lines.
            EXPECT_EQ(c.source_skip, p.width - 1);
            EXPECT_EQ(c.line_pairs, 1);
            copies.emplace_back(c.source_offset, c.screen_offset);
        };
    });
    std::set<std::pair<int, int>> want;
    // A pair takes two picture rows in the source but only 80 bytes on screen, because even and
    // odd lines lie in separate halves of graphics memory. With a width of 20, pair 1 and column 3
    // give source 1 + 40 + 3 = 44 and screen start + 83.
    for (int pair = 0; pair < p.height / 2; ++pair)
        for (int col = 0; col < p.width; ++col)
            want.emplace(1 + 2 * p.width * pair + col, pictures::screen_offset(p.x, p.y) + 80 * pair + col);
    // 1780 is 20 columns times 89 line pairs. The count is checked before the set is built,
    // because a set would hide a copy made twice.
    ASSERT_EQ(copies.size(), 1780u);
    const std::set<std::pair<int, int>> distinct(copies.begin(), copies.end());
    EXPECT_EQ(distinct, want);
    EXPECT_EQ(phases_after, phases_before);  // twenty steps round for every pair
}

TEST(ZorblattTitle, SweepIsTwelveTonesFrom4960To560Hz) {
    Folder f;
    write_all(f);
    auto r = run_title(f);
    std::vector<std::string> want;
    // Eleven drops of 400 lead from 4960 to 560, both ends included, which makes twelve tones. The
    // comparison below checks their order as well.
    for (int hz = 4960; hz >= 560; hz -= 400) want.push_back("tone " + std::to_string(hz) + " 1");
    EXPECT_EQ(trace_lines(r, "tone"), want);
}

// The screen the title leaves, painted from the slot table the way each step
// leaves it: the second frame of picture 1, the second half of picture 2 in
// its three bands, the others whole, in the order they are drawn.
std::array<std::uint8_t, 16384> expected_title_screen() {
    std::array<std::uint8_t, 16384> screen{};
    // Paints `rows` picture rows, starting at first_row, with the first one on line y. Later calls
    // overwrite earlier ones, so they must follow the drawing order of the title.
    const auto paint = [&screen](const pictures::BankPicture& p, int first_row, int rows, int x, int y) {
        for (int r = 0; r < rows; ++r) {
            const int line = y + r;
            for (int c = 0; c < p.width; ++c) {
                const int at = (line & 1) * 8192 + (line / 2) * 80 + x + c;
                screen[static_cast<std::size_t>(at)] = picture_byte(main_bank(), p, first_row + r, c);
            }
        }
    };
    const auto& p1 = main_picture(1);
    // Picture 1 holds two frames of 32 rows; rows 32 to 63 replace the first frame at the same
    // place.
    paint(p1, 32, 32, p1.x, p1.y);
    const auto& p2 = main_picture(2);
    // The bands take rows 36-47, 48-59 and 60-71 and go to y, y + 14 and y + 28. Twelve rows every
    // 14 lines leave two lines between bands that are not painted here.
    for (int j = 0; j < 3; ++j) paint(p2, 36 + 12 * j, 12, p2.x, p2.y + 14 * j);
    for (int n = 3; n <= 8; ++n) {
        const auto& p = main_picture(n);
        paint(p, 0, p.height, p.x, p.y);
    }
    return screen;
}

TEST(ZorblattTitle, EveryPictureEndsInItsPlace) {
    Folder f;
    write_all(f);
    std::vector<int> first_frame_line0;  // picture 1 after each of its two copies
    auto r = run_title(f, [&](Zorblatt& z) {
        z.on_step = [&, zp = &z](std::string_view step) {
            if (step == "frames") first_frame_line0.push_back(zp->con.graphics_memory()[0]);
        };
    });
    const auto want = expected_title_screen();
    // Only the 200 x 80 = 16000 visible bytes are compared; the remaining bytes of the 16384 lie
    // past the last line of each half.
    for (int line = 0; line < 200; ++line) {
        for (int x = 0; x < 80; ++x) {
            const int at = (line & 1) * 8192 + (line / 2) * 80 + x;
            ASSERT_EQ(r.screen.video[static_cast<std::size_t>(at)], want[static_cast<std::size_t>(at)])
                << "line " << line << ", byte " << x;
        }
    }
    const auto& p1 = main_picture(1);
    EXPECT_EQ(first_frame_line0,
              (std::vector<int>{picture_byte(main_bank(), p1, 0, 0), picture_byte(main_bank(), p1, 32, 0)}));
}

// Picture 5 builds from its bottom line pair up; picture 7 goes by
// anti-diagonals from the top-left corner.
TEST(ZorblattTitle, UpwardsAndDiagonalOrders) {
    Folder f;
    write_all(f);
    std::vector<int> upwards, diagonal_sums;
    run_title(f, [&](Zorblatt& z) {
        z.on_step = [&, zp = &z](std::string_view step) {
            const int offset = zp->engine.copy_settings.screen_offset;
            if (step == "upwards") upwards.push_back(offset);
            const auto& p7 = main_picture(7);
            const int start = pictures::screen_offset(p7.x, p7.y);
            // The distance from the picture's start is 80 times the line pair plus the column, so
            // quotient and remainder add up to the number of the anti-diagonal. A distance of 165
            // is pair 2, column 5, diagonal 7.
            if (step == "diagonal") diagonal_sums.push_back((offset - start) / 80 + (offset - start) % 80);
        };
    });
    const auto& p5 = main_picture(5);
    std::vector<int> want_up;
    // The last line pair has index height / 2 - 1 and comes first; each pair above it lies 80
    // bytes lower in memory.
    for (int m = p5.height / 2 - 1; m >= 0; --m) want_up.push_back(pictures::screen_offset(p5.x, p5.y) + 80 * m);
    EXPECT_EQ(upwards, want_up);
    EXPECT_EQ(diagonal_sums.size(), 40u * 32u);
    // Equal neighbours count as sorted, so the order of copies within one diagonal is left open
    // here.
    EXPECT_TRUE(std::is_sorted(diagonal_sums.begin(), diagonal_sums.end()));
}

// Every copy of the title with the settings it used, every pause and the
// tone sweep, in order, as recorded (scripts/rerecord
// menu/tests/recorded/title_steps.log after a deliberate change).
TEST(ZorblattTitle, StepsCopyAndPauseInTheirOrder) {
    Folder f;
    write_all(f);
    std::vector<std::string> log;
    // The hooks write into log by reference, so it is declared before the run and compared only
    // after it.
    auto r = run_title(f, recording(log));
    EXPECT_TRUE(test_support::matches_recording(log, ZORBLATT_RECORDED "/title_steps.log"));
    EXPECT_EQ(trace_lines(r, "tone").size(), 12u);
}

}  // namespace
