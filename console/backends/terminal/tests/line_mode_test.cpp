// The line mode's rows of a frame, and which rows it writes when.
#include "line_mode.h"

#include "font8x8.h"
#include "frames.h"

#include <gtest/gtest.h>

#include <map>

namespace console::lines {
namespace {

using Rows = std::map<int, std::string>;  // row (from 0) -> its text; the rest blank

std::vector<std::string> screen(const Rows& rows) {
    std::vector<std::string> out(25);
    for (const auto& [r, text] : rows) out[static_cast<std::size_t>(r)] = text;
    return out;
}

// A step of a run: the screen becomes `shows` at `at` (when given), and the
// rows due then are `writes`.
struct Step {
    double at;
    std::optional<Rows> shows;
    std::vector<std::string> writes;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> flushed;  // what the end of the run writes after the steps
};

TEST(LineModeWriter, WritesChangedRowsOnceTheScreenIsStill) {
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
          {400, Rows{{18, "> look"}, {19, "You are in a cave."}, {20, "Exits: W"}, {21, "> get"}, {22, "Taken."},
                     {23, ">"}, {24, "status"}},
           {}},
          {700, {}, {"> get", "Taken."}}},
         {}},
        {"the end of the run writes what is still pending, at once",
         {{0, Rows{{0, "Bye"}}, {}}, {100, {}, {}}},
         {"Bye"}},
    };
    for (const Case& c : cases) {
        RowWriter w;
        for (const Step& s : c.steps) {
            if (s.shows) w.show(screen(*s.shows), s.at);
            EXPECT_EQ(w.due(s.at), s.writes) << c.what << ", at " << s.at;
        }
        EXPECT_EQ(w.flush(), c.flushed) << c.what;
        EXPECT_TRUE(w.flush().empty()) << c.what;
    }
}

TEST(LineModeWriter, SettledOnceTheStillScreenIsWritten) {
    RowWriter w;
    EXPECT_FALSE(w.settled(0));  // nothing has been still for the moment yet
    EXPECT_TRUE(w.settled(300));
    w.show(screen({{3, "Question 1"}}), 1000);
    EXPECT_FALSE(w.settled(1299));
    EXPECT_FALSE(w.settled(1300));  // still, but not yet written
    EXPECT_EQ(w.due(1300), std::vector<std::string>{"Question 1"});
    EXPECT_TRUE(w.settled(1300));
    // Typing into a row leaves the rest of the screen written.
    w.show(screen({{3, "Question 1"}, {5, "> lo"}}), 1400);
    EXPECT_FALSE(w.settled(1400));
    EXPECT_TRUE(w.written_apart_from(5));
    EXPECT_FALSE(w.written_apart_from(4));
    w.show(screen({{3, "Question 1"}, {4, "Wrong."}, {5, "> look"}}), 1500);
    EXPECT_FALSE(w.written_apart_from(5));
}

TEST(LineModeRows, TextModesAsTheirCharacters) {
    Frame f = term::text_frame(40);
    const std::string hello = "Hello, world";
    for (std::size_t i = 0; i < hello.size(); ++i) f.cells[40 + 2 + i].ch = static_cast<std::uint8_t>(hello[i]);
    // Codes 0 and 255 are blanks; 1 and 179 their graphic forms; colours do not count.
    f.cells[3 * 40 + 0] = {1, 15, 1, false};
    f.cells[3 * 40 + 1] = {0, 7, 0, false};
    f.cells[3 * 40 + 2] = {255, 7, 0, false};
    f.cells[3 * 40 + 3] = {179, 0, 0, false};
    f.cells[24 * 40 + 39] = {'x', 7, 0, false};
    const auto rows = frame_rows(f);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "  Hello, world");
    EXPECT_EQ(rows[3], "\u263a  \u2502");
    EXPECT_EQ(rows[24], std::string(39, ' ') + "x");
}

TEST(LineModeRows, GraphicsModesAsTheCharactersFoundInThem) {
    Frame f = term::graphics_frame(640);
    const std::string text = "You are in a cave.";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto& glyph = font8x8[static_cast<unsigned char>(text[i])];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (glyph[static_cast<std::size_t>(y)] & (0x80 >> x))
                    f.pixels[static_cast<std::size_t>((16 + y) * 640 + (i + 1) * 8 + x)] = 15;
            }
        }
    }
    // A line of a picture below it is no text.
    for (int x = 0; x < 640; ++x) f.pixels[static_cast<std::size_t>(100 * 640 + x)] = 15;
    const auto rows = frame_rows(f);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[2], " You are in a cave.");
    EXPECT_EQ(rows[12], "") << rows[12];
    // A frame with no pixels at all is blank, not a fault.
    EXPECT_EQ(frame_rows(Frame{}), std::vector<std::string>(25));
}

}  // namespace
}  // namespace console::lines
