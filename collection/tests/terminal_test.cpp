// The collection in a real terminal emulator: each program runs in a tmux
// pane of 160x50 on the terminal back-end, gets its keys through tmux and
// is checked by what the pane shows, text and colours. A program ended by
// a signal leaves the terminal's modes as they were.
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::read_file;
using namespace tmux_pane;

constexpr const char* light_cyan = "\x1b[38;2;85;255;255m";
constexpr const char* light_green = "\x1b[38;2;85;255;85m";

TEST_F(Pane, QuizShowsItsQuestionInItsColours) {
    start("./quizzard");
    ASSERT_TRUE(wait_for_text("QUIZZARD TEST")) << screen();
    keys("x");
    ASSERT_TRUE(wait_for_text("Question #  1")) << screen();
    // The 80x25 text screen in the middle of the pane, in the CGA's colours.
    const std::string question = coloured_row_with("Question #  1");
    EXPECT_NE(question.find(std::string(light_cyan) + "Question #  1"), std::string::npos) << question;
    EXPECT_EQ(row_with("Question #  1").find("Question"), 40u + 33u);
    const std::string answer = coloured_row_with("A. R E L I F E");
    EXPECT_NE(answer.find(std::string(light_green) + "A. R E L I F E"), std::string::npos) << answer;
    // The quiz's blue border fills the pane around the screen.
    EXPECT_NE(lines_of(colours()).at(0).find("\x1b[48;2;0;0;170m"), std::string::npos);
}

TEST_F(Pane, SpeakerPlaysOnTheSoundDevice) {
    // SDL's file-writing audio driver stands for the sound card.
    const fs::path sound = dir / "sound.raw";
    start("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quoted(sound.string()) + " ./quizzard");
    ASSERT_TRUE(wait_for_text("QUIZZARD TEST")) << screen();
    keys("x");
    ASSERT_TRUE(wait_for_text("Question #  1")) << screen();
    keys("d");  // the right answer: a rising sweep
    auto sounded = [&] {
        const std::string samples = read_file(sound);
        return samples.find_first_not_of('\0') != std::string::npos;
    };
    ASSERT_TRUE(wait_for([&](const std::string&) { return sounded(); }, 10));
}

TEST_F(Pane, ColourTesterShowsItsChart) {
    start("./tintomat");
    ASSERT_TRUE(wait_for_text("(Y/N/Q)")) << screen();
    keys("n 8");
    ASSERT_TRUE(wait_for_text("magenta")) << screen();
    // Each name of the chart followed by its swatch of blocks in that colour.
    struct Entry {
        const char* name;
        const char* rgb;
    } entries[] = {
        {"magenta", "170;0;170"}, {"brown", "170;85;0"}, {"lt red", "255;85;85"}, {"bright white", "255;255;255"}};
    for (const auto& e : entries) {
        const std::string row = coloured_row_with(e.name);
        ASSERT_FALSE(row.empty()) << e.name << "\n" << screen();
        const std::size_t at = row.find(e.name);
        const std::size_t swatch = row.find(std::string("\x1b[38;2;") + e.rgb + "m\xe2\x96\x90\xe2\x96\x88", at);
        EXPECT_NE(swatch, std::string::npos) << e.name << ": " << row;
    }
}

TEST_F(Pane, AdventureWritesItsTextAsCharacters) {
    start("./glittrix");
    // 640x200 scaled up twice in the pane: the text found in it stays one
    // cell a character.
    ASSERT_TRUE(wait_for_text("Press any key to start.")) << screen();
    keys("x");
    ASSERT_TRUE(wait_for_text("You are in a cave.")) << screen();
    keys("l o o k Enter");
    ASSERT_TRUE(wait_for_text("---> look")) << screen();
    // White on black.
    const std::string row = coloured_row_with("You are");
    EXPECT_NE(row.find("\x1b[38;2;255;255;255mY"), std::string::npos) << row;
}

TEST_F(Pane, MenuIsDrawnInBlocks) {
    start("./zorblatt");
    // The main menu after the title: its pictures in blocks and lines in
    // the menu's colours, the text it writes as characters.
    ASSERT_TRUE(wait_for_text("idiot", 60)) << screen();
    const std::string all = colours();
    EXPECT_NE(all.find("\xe2\x96\x80"), std::string::npos);      // the title bar's edge, ▀
    EXPECT_NE(all.find("48;2;255;85;85m"), std::string::npos);   // light red
    EXPECT_NE(all.find("38;2;85;255;255m"), std::string::npos);  // light cyan
    // The title bar is the picture's red; the title on it, drawn twice the
    // size, is found as characters.
    EXPECT_NE(lines_of(all).at(0).find("48;2;255;85;85m"), std::string::npos);
    EXPECT_NE(row_with("ZORBLATT").find("MAIN MENU"), std::string::npos) << screen();
}

TEST_F(Pane, MazeFollowsTheMoves) {
    start("./mazelock");
    ASSERT_TRUE(wait_for([](const std::string& s) {
        return every(s, 2).find("Select difficulty level") != std::string::npos;
    })) << screen();
    keys("1");
    ASSERT_TRUE(wait_for_text("ESC to quit", 60)) << screen();
    // The player: the one cell in magenta, the maze's walls in white lines.
    auto player = [&] {
        const auto rows = lines_of(colours());
        for (std::size_t y = 0; y < rows.size(); ++y) {
            if (rows[y].find("38;2;255;85;255m") != std::string::npos ||
                rows[y].find("48;2;255;85;255m") != std::string::npos) {
                return static_cast<int>(y);
            }
        }
        return -1;
    };
    ASSERT_TRUE(wait_for([&](const std::string&) { return player() >= 0; }, 10)) << colours();
    const int before = player();
    EXPECT_NE(colours().find("\u2502"), std::string::npos);  // │, a wall upright
    // Up is Ctrl-Home, which the terminal sends as an escape sequence.
    keys("C-Home C-Home C-Home C-Home");
    ASSERT_TRUE(wait_for([&](const std::string&) { return player() >= 0 && player() < before; }, 10)) << screen();
}

TEST_F(Pane, QuizAt80x24ShowsItsQuestionAnswersAndPrompt) {
    start_in("./quizzard", 80, 24);
    ASSERT_TRUE(wait_for_text("QUIZZARD TEST")) << screen();
    keys("x");
    ASSERT_TRUE(wait_for_text("Press [A] [B] [C] [D]")) << screen();
    const std::string s = screen();
    for (const char* text : {"Question #  1", "How do you spell relief?", "A. R E L I F E", "B. R E L E E F",
                             "C. R E L E I F", "D. No more ZORBLATT!", "Press <ESC> to quit."}) {
        EXPECT_NE(s.find(text), std::string::npos) << text << "\n" << s;
    }
    EXPECT_EQ(lines_of(s).size(), 24u);
    EXPECT_EQ(s.find("\xe2\x96\xb2"), std::string::npos);  // nothing out of sight: no mark
    EXPECT_EQ(s.find("\xe2\x96\xbc"), std::string::npos);
}

TEST_F(Pane, AdventureAt80x24KeepsTheLineTypedInSight) {
    start_in("./glittrix", 80, 24);
    ASSERT_TRUE(wait_for_text("Press any key to start.")) << screen();
    keys("x");
    ASSERT_TRUE(wait_for_text("You are in a cave.")) << screen();
    // Each command's answer moves the line typed in further down, past the
    // terminal's last row: whatever is typed stays in sight.
    for (int i = 0; i < 6; ++i) {
        keys("l o o");
        ASSERT_TRUE(wait_for([](const std::string& s) { return s.find("---> loo ") != std::string::npos; }))
            << i << "\n"
            << screen();
        keys("k Enter");
        ASSERT_TRUE(wait_for([](const std::string& s) { return s.find("---> loo ") == std::string::npos; }))
            << screen();
    }
}

TEST_F(Pane, MenuAt80x24ShowsAllItsText) {
    // Its graphics screen, fitted into 24 rows without losing a character.
    start_in("./zorblatt", 80, 24);
    ASSERT_TRUE(wait_for_text("idiot", 60)) << screen();
    ASSERT_TRUE(wait_for_text("Nothing here is urgent.")) << screen();
    const std::string s = screen();
    for (const char* text :
         {"ZORBLATT", "MAIN MENU", "back to the top of it", "leave, if you must", "Nine entries.", "zilwok"}) {
        EXPECT_NE(s.find(text), std::string::npos) << text << "\n" << s;
    }
    EXPECT_EQ(s.find("\xe2\x96\xbc"), std::string::npos) << s;  // nothing out of sight
}

// A terminal too small for the screen says so in full, however narrow.
class TooSmall : public Pane, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TooSmall, MessageReadsWhole) {
    const auto [cols, rows] = GetParam();
    start_in("./quizzard", cols, rows);
    const std::string size = std::to_string(cols) + "x" + std::to_string(rows);
    ASSERT_TRUE(wait_for_text("This terminal is " + size)) << screen();
    ASSERT_TRUE(wait_for_text("Ctrl-] q.")) << screen();
    std::string joined;
    for (std::string l : lines_of(screen())) {
        l.erase(l.find_last_not_of(' ') + 1);
        if (l.empty()) continue;
        EXPECT_LE(l.size(), static_cast<std::size_t>(cols)) << l;
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, "This terminal is " + size +
                          "; the screen needs at least 80x20. Make it larger, or leave with Ctrl-] q.");
    // The way out works.
    keys("C-] q");
    ASSERT_TRUE(wait_for([&](const std::string&) { return format("#{alternate_on}") == "0\n"; }, 10)) << screen();
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmall, ::testing::Values(std::pair{40, 20}, std::pair{60, 24}));

// The escape sequences in a terminal's output, each whole.
std::vector<std::string> escapes_in(const std::string& out) {
    std::vector<std::string> found;
    for (std::size_t i = out.find('\x1b'); i != std::string::npos; i = out.find('\x1b', i + 1)) {
        std::size_t j = i + 1;
        if (j < out.size() && out[j] == '[') {
            ++j;
            while (j < out.size() && out[j] >= 0x20 && out[j] <= 0x3F) ++j;
        }
        found.push_back(out.substr(i, std::min(j + 1, out.size()) - i));
    }
    return found;
}

// Sequences the Linux console knows: the cursor's moves and its visibility
// and shape, erasing, wrapping, the colours (no 256 or 24-bit colours), the
// device attributes question.
bool linux_console_knows(const std::string& e) {
    if (e.size() < 3 || e[1] != '[') return false;
    const char final = e.back();
    const std::string params = e.substr(2, e.size() - 3);
    if (params.find_first_of(" !\"#$%&'()*+,-./<=>") != std::string::npos) return false;  // intermediates, markers
    if (!params.empty() && params[0] == '?') {
        const std::string modes = params.substr(1);
        if (final == 'c') return modes == "0" || modes == "2" || modes == "6";
        return (final == 'h' || final == 'l') && (modes == "7" || modes == "25");
    }
    if (final == 'm') return params.find("38") == std::string::npos && params.find("48") == std::string::npos;
    return std::string("ABCDEFGHJKcdfH").find(final) != std::string::npos;
}

TEST_F(Pane, LinuxConsoleGetsOnlyWhatItKnows) {
    start_captured("./quizzard", 80, 25, "COLORTERM=truecolor TERM=linux");
    ASSERT_TRUE(wait_for_text("QUIZZARD TEST")) << screen();
    keys("x");
    ASSERT_TRUE(wait_for_text("Question #  1")) << screen();
    keys("C-] q");
    ASSERT_TRUE(wait_for([&](const std::string&) { return raw().find("\x1b[?0c") != std::string::npos; }, 10)) << raw();
    const std::string out = raw();
    for (const std::string& e : escapes_in(out)) EXPECT_TRUE(linux_console_knows(e)) << testing::PrintToString(e);
    EXPECT_NE(out.find("\x1b[1;36m"), std::string::npos);  // light cyan: bold cyan
    // The colours as the console has them; the screen left clean.
    EXPECT_NE(out.rfind("\x1b[2J"), std::string::npos);
}

// A dumb terminal, or none named.
class NoCursor : public Pane, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoCursor, NeverSentCursorSequences) {
    // Asked for cells, it is refused in one line that names the other ways.
    start_captured(std::string(GetParam()) + " ./quizzard --terminal=cells; echo status $?", 80, 24,
                   "COLORTERM=truecolor");
    ASSERT_TRUE(wait_for_text("status")) << screen();
    const std::string out = raw();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << testing::PrintToString(out);
    std::string refusal;  // the line as written, the pane's wrapping undone
    for (const auto& l : lines_of(tmux("capture-pane -t pane -p -J"))) {
        if (l.find("cannot place the cursor") != std::string::npos) refusal = l;
    }
    EXPECT_NE(refusal.find("--terminal=lines"), std::string::npos) << screen();
    EXPECT_NE(refusal.find("--headless"), std::string::npos) << screen();
    EXPECT_NE(refusal.find("window"), std::string::npos) << screen();
    EXPECT_NE(screen().find("status 2"), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(Terms, NoCursor, ::testing::Values("TERM=dumb", "unset TERM;"));

TEST_F(Pane, NoTerminalSaysSoOnce) {
    start_in("./quizzard --terminal < /dev/null 2>&1 | cat; echo DONE", 80, 24);
    ASSERT_TRUE(wait_for_text("DONE")) << screen();
    const std::string s = screen();
    const std::size_t first = s.find("terminal");
    ASSERT_NE(first, std::string::npos) << s;
    EXPECT_EQ(s.find("terminal", s.find('\n', first)), std::string::npos) << s;  // one line
}

// The terminal's modes before the run and after it ended by a signal.
class Restore : public Pane, public ::testing::WithParamInterface<const char*> {};

TEST_P(Restore, SignalLeavesTheTerminalAsItWas) {
    const std::string d = dir.string();
    start("stty -a > " + d + "/before; sh -c 'echo $$ > " + d + "/pid; exec ./quizzard'; stty -a > " + d +
          "/after; echo DONE");
    ASSERT_TRUE(wait_for_text("QUIZZARD TEST")) << screen();
    EXPECT_EQ(format("#{alternate_on}"), "1\n");
    // Ctrl-C is a key for the program, as on the PC: "any other key" that
    // starts the quiz, not the end of it.
    keys("C-c");
    ASSERT_TRUE(wait_for_text("Question #  1")) << screen();
    const std::string pid = read_file(dir / "pid");
    ASSERT_FALSE(pid.empty());
    ::system(("kill -" + std::string(GetParam()) + " " + pid).c_str());
    ASSERT_TRUE(wait_for_text("DONE", 10)) << screen();
    EXPECT_EQ(read_file(dir / "after"), read_file(dir / "before"));
    EXPECT_FALSE(read_file(dir / "before").empty());
    EXPECT_EQ(format("#{alternate_on} #{cursor_flag} #{wrap_flag}"), "0 1 1\n");
    EXPECT_EQ(screen().find("Question"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, Restore, ::testing::Values("TERM", "HUP", "SEGV"));

TEST_F(Pane, CtrlBracketQLeavesAtOnce) {
    const std::string d = dir.string();
    start("stty -a > " + d + "/before; ./quizzard; echo status $?; stty -a > " + d + "/after; echo DONE");
    ASSERT_TRUE(wait_for_text("QUIZZARD TEST")) << screen();
    keys("C-]");
    ASSERT_TRUE(wait_for_text("key name:")) << screen();
    keys("q");
    ASSERT_TRUE(wait_for_text("DONE", 10)) << screen();
    EXPECT_NE(screen().find("status 0"), std::string::npos) << screen();
    EXPECT_EQ(read_file(dir / "after"), read_file(dir / "before"));
    EXPECT_EQ(format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

TEST_F(Pane, KeyNamePromptTypesAnyPcKey) {
    start("./tintomat");
    ASSERT_TRUE(wait_for_text("(Y/N/Q)")) << screen();
    keys("n 8");
    // The chart is whole once its typing area, drawn last, shows with the cursor in it.
    ASSERT_TRUE(wait_for([&](const std::string& s) {
        return s.find("This is your typing area.") != std::string::npos && format("#{cursor_flag}") == "1\n";
    })) << screen();
    const std::string chart = screen();
    // A name that is no key is refused, and Esc leaves the prompt.
    keys("C-] B o g u s Enter");
    ASSERT_TRUE(wait_for_text("no key \"Bogus\"")) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for([&](const std::string& s) { return s == chart; })) << screen();
    // F4 typed by its name moves the chart's background marker.
    keys("C-] F 4 Enter");
    ASSERT_TRUE(wait_for([&](const std::string& s) { return s != chart && s.find("key name:") == std::string::npos; }))
        << screen();
}

}  // namespace
