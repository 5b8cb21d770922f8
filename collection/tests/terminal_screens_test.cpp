// What a terminal shows of every screen of the recorded runs: each case of
// scenarios/ runs in-process, and the screen at each snap and at its end
// goes through the terminal back-end's cells at the sizes terminals have
// (80x24, 80x25, 132x43, 160x50).
// The text of those cells is kept in terminal_screens/PROGRAM/CASE.txt;
// after a deliberate change, ZORBLATT_RERECORD=1 writes them anew (read the
// differences before committing them).
#include "cp437.h"
#include "programs.h"
#include "temp_folder.h"
#include "term_screen.h"
#include "term_view.h"
#include "screen_text.h"
#include "term_glyphs.h"

#include <console_testing>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using console::Frame;
using console::Snapshot;
using console::term::compose;
using console::term::Layout;
using console::term::layout_for;

// The frame the core presents for a snapshot's display.
Frame frame_of(const Snapshot& s) {
    Frame f;
    f.width = s.width;
    f.height = s.height;
    f.pixels = s.pixels;
    f.columns = s.columns;
    if (s.mode == console::TEXT) {
        f.cells.resize(static_cast<std::size_t>(s.columns) * 25);
        for (int r = 1; r <= 25; ++r) {
            for (int c = 1; c <= s.columns; ++c) {
                const int a = s.attr_at(r, c);
                f.cells[static_cast<std::size_t>((r - 1) * s.columns + c - 1)] = {
                    static_cast<std::uint8_t>(s.char_at(r, c)), static_cast<std::uint8_t>(a & 15),
                    static_cast<std::uint8_t>((a >> 4) & 7), false};
            }
        }
    }
    return f;
}

// The terminal's cells for a frame as the back-end draws them on a terminal
// just shown (a fresh view): below 25 rows a graphics screen fitted into
// the rows, a text screen in the rows its view shows, with the marks of
// rows out of sight.
console::term::Grid cells_of(const Frame& f, int w, int h) {
    Layout l = layout_for(f, w, h);
    if (!l.fits || l.rows >= 25) return compose(f, l, w, h);
    if (f.cells.empty()) {
        Layout whole = l;
        whole.rows = 25;
        whole.top = 0;
        if (auto fitted = console::term::fit_rows(compose(f, whole, w, 25), l.rows, f.cursor.row - 1))
            return fitted->grid;
    }
    console::term::Viewport view;
    const console::term::RowsShown rows = view.place(f, l.rows);
    l.top = rows.top;
    auto g = compose(f, l, w, h);
    if (rows.above) g.at(g.w - 1, 0) = {U'\u25B2', 15, 1, false};
    if (rows.below) g.at(g.w - 1, g.h - 1) = {U'\u25BC', 15, 1, false};
    return g;
}

// The terminal's screen as text, trailing blanks cut.
std::string shown(const Frame& f, int w, int h) {
    const auto grid = cells_of(f, w, h);
    std::string out;
    for (int y = 0; y < h; ++y) {
        std::string line;
        std::size_t keep = 0;
        for (int x = 0; x < w; ++x) {
            const char32_t ch = grid.at(x, y).ch;
            line += console::utf8_encode(ch);
            if (ch != U' ') keep = line.size();
        }
        line.resize(keep);
        out += line + "\n";
    }
    return out;
}

struct Size {
    int w, h;
};
const Size sizes[] = {{80, 24}, {80, 25}, {132, 43}, {160, 50}};

const console::Program* program_named(std::string_view name) {
    for (const console::Program& p : collection_programs()) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Case {
    std::string program, name;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const auto& dir : fs::directory_iterator(ZORBLATT_SCENARIOS)) {
        if (!dir.is_directory() || !program_named(dir.path().filename().string())) continue;
        for (const auto& f : fs::directory_iterator(dir.path())) {
            if (f.path().extension() == ".keys")
                out.push_back({dir.path().filename().string(), f.path().stem().string()});
        }
    }
    std::sort(out.begin(), out.end(), [](const Case& a, const Case& b) {
        return a.program != b.program ? a.program < b.program : a.name < b.name;
    });
    return out;
}

// The frames of one case's screens: each snap by its name, then the end.
std::vector<std::pair<std::string, Frame>> frames_of(const Case& c) {
    test_support::TempFolder dir("terminal-screens");
    for (const auto& f : fs::directory_iterator(ZORBLATT_DISK_DIR)) {
        const auto perms = f.status().permissions();
        if (f.is_regular_file() && (perms & fs::perms::owner_exec) == fs::perms::none) {
            fs::copy_file(f.path(), dir.path() / f.path().filename());
        }
    }
    console::testing::RunOptions options;
    options.keys = read_text(fs::path(ZORBLATT_SCENARIOS) / c.program / (c.name + ".keys"));
    options.directory = dir.path();
    options.program_name = c.program;
    const auto run = console::testing::run_program(program_named(c.program)->entry, options);
    std::vector<std::pair<std::string, Frame>> out;
    for (const auto& [name, snap] : run.snaps) out.push_back({"snap " + name, frame_of(snap)});
    out.push_back({"end", frame_of(run.screen)});
    return out;
}

// Every screen of one case, at every size, as one text.
std::string screens_of(const Case& c) {
    std::string out;
    for (const auto& [name, f] : frames_of(c)) {
        for (const Size& s : sizes) {
            out += "=== " + name + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) + "\n";
            out += shown(f, s.w, s.h);
        }
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(TerminalScreens, EveryRecordedScreenShowsAsRecorded) {
    const bool record = std::getenv("ZORBLATT_RERECORD") != nullptr;
    const std::vector<Case> all = cases();
    ASSERT_FALSE(all.empty());
    for (const Case& c : all) {
        const fs::path expected = fs::path(ZORBLATT_TERMINAL_SCREENS) / c.program / (c.name + ".txt");
        const std::string got = screens_of(c);
        if (record) {
            fs::create_directories(expected.parent_path());
            std::ofstream(expected, std::ios::binary | std::ios::trunc) << got;
            continue;
        }
        ASSERT_TRUE(fs::exists(expected)) << expected << " is not recorded (ZORBLATT_RERECORD=1 records it)";
        const std::string want = read_text(expected);
        if (got == want) continue;
        // The first screen that differs, whole, to read.
        std::stringstream g(got), w(want);
        std::string gl, wl, heading;
        int line = 0;
        while (std::getline(w, wl)) {
            ++line;
            if (!std::getline(g, gl)) gl = "(nothing)";
            if (wl.rfind("=== ", 0) == 0) heading = wl;
            if (gl != wl) break;
        }
        ADD_FAILURE() << c.program << "/" << c.name << ", " << heading << ", line " << line << ":\n  expected: " << wl
                      << "\n  shown:    " << gl;
    }
}

TEST(TerminalScreens, EveryStepInTheMazeChangesWhatTheTerminalShows) {
    // A walk in the maze, one snap a step; a step that moved the player
    // (the picture changed) shows in the cells at every size.
    std::string keys = "1";
    const std::vector<std::string> steps = {"<Ctrl-Home>", "<Ctrl-Home>", "<Ctrl-Home>", "<Shift-F1>", "<Shift-F1>",
                                            "<Shift-F1>",  "<Shift-F1>",  "<Shift-F1>",  "<Shift-F1>", "<Shift-F1>",
                                            "<Alt-=>",     "<Alt-=>",     "<End>",       "<End>",      "<End>"};
    for (std::size_t i = 0; i < steps.size(); ++i)
        keys += "<snap:" + std::string(1, static_cast<char>('a' + i)) + ">" + steps[i];
    test_support::TempFolder dir("maze-steps");
    console::testing::RunOptions options;
    options.keys = keys + "<snap:z>";
    options.directory = dir.path();
    const auto run = console::testing::run_program(program_named("mazelock")->entry, options);
    ASSERT_EQ(run.snaps.size(), steps.size() + 1);
    int moves = 0;
    for (auto it = run.snaps.begin(); std::next(it) != run.snaps.end(); ++it) {
        const Snapshot& before = it->second;
        const Snapshot& after = std::next(it)->second;
        if (before.pixels == after.pixels) continue;  // into a wall
        ++moves;
        for (const Size& s : sizes) {
            const Frame a = frame_of(before), b = frame_of(after);
            EXPECT_FALSE(cells_of(a, s.w, s.h) == cells_of(b, s.w, s.h))
                << "step " << it->first << " at " << s.w << "x" << s.h;
        }
    }
    EXPECT_GE(moves, 10);
}

TEST(TerminalScreens, At80x24EveryRowOfTextIsShownOrMarkedOutOfSight) {
    for (const Case& c : cases()) {
        for (const auto& [name, f] : frames_of(c)) {
            const std::string small = shown(f, 80, 24);
            const bool marked = small.find("\u25B2") != std::string::npos || small.find("\u25BC") != std::string::npos;
            for (const std::string& row : lines_of(shown(f, 80, 25))) {
                const bool text = std::any_of(row.begin(), row.end(),
                                              [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); });
                if (text && !marked)
                    EXPECT_NE(small.find(row), std::string::npos)
                        << c.program << "/" << c.name << ", " << name << ": " << row;
            }
        }
    }
}

TEST(TerminalScreens, EveryCellWhosePixelsHoldALineShowsAGlyph) {
    // At 80x25 and 80x24 a terminal cell shows 4x8 pixels of a 320-pixel
    // picture (8x8 of a 640-pixel one); at 80x24 two rows of the picture
    // may share a terminal row. A cell whose pixels hold two colours shows
    // a character, or the drawing's colour whole (a block lit in every
    // quarter), unless those pixels are found text (shown as characters on
    // its row) or the box round it. In the maze every vertical wall shows
    // as an upright line or a block in each cell it crosses.
    using console::term::block_quarters;
    using console::term::line_parts;
    for (const Case& c : cases()) {
        for (const auto& [name, f] : frames_of(c)) {
            if (!f.cells.empty()) continue;
            const console::ScreenText text = console::read_screen(f);
            // The pixels of found text and of the box it stands in.
            std::vector<bool> text_px(f.pixels.size(), false);
            for (const console::TextRun& r : text.runs) {
                constexpr int margin = 5;
                for (int y = std::max(0, r.y - margin); y < std::min(f.height, r.y + r.height() + margin); ++y) {
                    for (int x = std::max(0, r.x - margin); x < std::min(f.width, r.x + r.width() + margin); ++x) {
                        const bool inside = x >= r.x && x < r.x + r.width() && y >= r.y && y < r.y + r.height();
                        const auto i = static_cast<std::size_t>(y * f.width + x);
                        if (inside || (f.pixels[i] & 15) == r.chars[0].bg) text_px[i] = true;
                    }
                }
            }
            auto px = [&](int x, int y) { return f.pixels[static_cast<std::size_t>(y * f.width + x)] & 15; };
            for (const Size s : {Size{80, 25}, Size{80, 24}}) {
                const auto grid = cells_of(f, s.w, s.h);
                Layout l = layout_for(f, s.w, s.h);
                std::array<int, 25> row_of{};
                for (int r = 0; r < 25; ++r) row_of[static_cast<std::size_t>(r)] = l.y + r;
                if (s.h < 25) {
                    Layout whole = l;
                    whole.rows = 25;
                    whole.top = 0;
                    const auto fitted = console::term::fit_rows(compose(f, whole, s.w, 25), l.rows, f.cursor.row - 1);
                    ASSERT_TRUE(fitted.has_value()) << c.program << "/" << c.name << ", " << name;
                    row_of = fitted->row_of;
                }
                const int rw = 8 / l.cell_w;
                const std::string where =
                    c.program + "/" + c.name + ", " + name + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
                int blank = 0, walls_missed = 0;
                for (int r = 0; r < 25; ++r) {
                    const int ty = row_of[static_cast<std::size_t>(r)];
                    for (int tx = 0; tx < f.width / rw; ++tx) {
                        int first = -1;
                        bool two = false, wall = false;
                        // The text cell's ground, as the cells take it: its commonest colour.
                        std::array<int, 16> count{};
                        for (int y = r * 8; y < r * 8 + 8; ++y) {
                            for (int x = tx * rw / 8 * 8; x < tx * rw / 8 * 8 + 8; ++x) {
                                if (!text_px[static_cast<std::size_t>(y * f.width + x)])
                                    ++count[static_cast<std::size_t>(px(x, y))];
                            }
                        }
                        for (int y = r * 8; y < r * 8 + 8; ++y) {
                            for (int x = tx * rw; x < tx * rw + rw; ++x) {
                                if (text_px[static_cast<std::size_t>(y * f.width + x)]) continue;
                                two = two || (first >= 0 && px(x, y) != first);
                                if (first < 0) first = px(x, y);
                                // A maze wall: an upright run of lit pixels through the text row.
                                const bool lit = px(x, y) != px(0, 199) && px(x, y) != 0;
                                wall = wall ||
                                       (c.program == "mazelock" && y == r * 8 + 4 && lit && px(x, r * 8) == px(x, y) &&
                                        px(x, r * 8 + 7) == px(x, y) && (x == 0 || px(x - 1, y) != px(x, y)) &&
                                        (x + 1 == f.width || px(x + 1, y) != px(x, y)));
                            }
                        }
                        if (!two) continue;
                        ASSERT_GE(ty, 0) << where << ": text row " << r << " left out";
                        const char32_t ch = grid.at(l.x + tx, ty).ch;
                        const auto ground = std::max_element(count.begin(), count.end()) - count.begin();
                        if (ch == U' ' && grid.at(l.x + tx, ty).bg == ground) {
                            ++blank;
                            ADD_FAILURE() << where << ": blank cell " << tx << "," << ty << " holds a drawing";
                        }
                        if (wall && !((line_parts(ch).arms & 3) != 0 || block_quarters(ch) > 0)) {
                            ++walls_missed;
                            ADD_FAILURE() << where << ": the wall in cell " << tx << "," << ty << " shows as "
                                          << console::utf8_encode(ch);
                        }
                    }
                }
                if (blank + walls_missed > 0) break;  // one size's failures are enough to read
            }
        }
    }
}
