// The recorded runs in a real terminal emulator at the sizes terminals
// have (80x24, 80x25, 132x43): each program runs in a tmux pane on the
// terminal back-end, gets the keys of a recorded case through tmux, and at
// each of its snaps the pane reads as terminal_screens/ records it. And the
// menu at 80x25, read as a user reads it: its key names and entry letters
// as characters.
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tmux_pane;

// One step of a key script as tmux sends it: keys (send-keys arguments),
// or a snap to check.
struct Step {
    std::string keys, snap;
};

// A key script of the run contract as tmux key names, one step a key or
// snap; nothing when the script holds a key tmux cannot send.
std::optional<std::vector<Step>> tmux_steps(const std::string& script) {
    static const std::map<std::string, std::string> names = {
        {"Esc", "Escape"}, {"Enter", "Enter"}, {"Tab", "Tab"},    {"Backspace", "BSpace"}, {"Space", "Space"},
        {"Up", "Up"},      {"Down", "Down"},   {"Left", "Left"},  {"Right", "Right"},      {"Home", "Home"},
        {"End", "End"},    {"PgUp", "PPage"},  {"PgDn", "NPage"}, {"Ins", "IC"},           {"Del", "DC"},
    };
    std::vector<Step> out;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\n' || c == '\r') continue;
        if (c != '<') {
            out.push_back({"-l " + quoted(std::string(1, c)), ""});
            continue;
        }
        const std::size_t end = script.find('>', i);
        if (end == std::string::npos) return std::nullopt;
        std::string name = script.substr(i + 1, end - i - 1);
        i = end;
        if (name.rfind("snap:", 0) == 0) {
            out.push_back({"", name.substr(5)});
            continue;
        }
        if (name.rfind("wait:", 0) == 0) continue;
        if (name == "lt") {
            out.push_back({"-l '<'", ""});
            continue;
        }
        std::string prefix;
        for (const auto& [mod, tmux] : {std::pair{"Shift-", "S-"}, std::pair{"Ctrl-", "C-"}, std::pair{"Alt-", "M-"}}) {
            if (name.rfind(mod, 0) == 0) {
                prefix += tmux;
                name = name.substr(std::string(mod).size());
            }
        }
        std::string key;
        if (const auto it = names.find(name); it != names.end()) {
            key = it->second;
        } else if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
            key = name;
        } else if (name.size() == 1 && !prefix.empty()) {
            key = name;
        } else {
            return std::nullopt;  // <Alt-NNN> and the like
        }
        out.push_back({quoted(prefix + key), ""});
    }
    return out;
}

// The screens a case recorded at one size: snap name ("" for the end) to text.
std::map<std::string, std::string> recorded(const fs::path& file, int w, int h) {
    std::map<std::string, std::string> out;
    std::stringstream in(read_file(file));
    std::string line, name, text;
    bool mine = false;
    const std::string size = " at " + std::to_string(w) + "x" + std::to_string(h);
    auto flush = [&] {
        if (mine) out[name] = text;
        text.clear();
    };
    while (std::getline(in, line)) {
        if (line.rfind("=== ", 0) == 0) {
            flush();
            mine = line.size() > size.size() && line.compare(line.size() - size.size(), size.size(), size) == 0;
            name = line.substr(4, line.size() - 4 - size.size());
            name = name.rfind("snap ", 0) == 0 ? name.substr(5) : "";
            continue;
        }
        text += line + "\n";
    }
    flush();
    return out;
}

// The pane's text with the blanks at the ends of its lines cut.
std::string trimmed(const std::string& screen) {
    std::string out;
    for (std::string l : lines_of(screen)) {
        l.erase(l.find_last_not_of(' ') + 1);
        out += l + "\n";
    }
    return out;
}

struct Walk {
    const char* program;
    const char* name;
    int w, h;
};

// Cases whose screens wait for a key when snapped (no animation, no
// timing), at each size.
const char* const walks[][2] = {
    {"zorblatt", "fresh_start"},   {"quizzard", "stop_after_one"}, {"mazelock", "novice"},
    {"glittrix", "with_treasure"}, {"tintomat", "width_80"},       {"tintomat", "typing_40"},
};

std::vector<Walk> all_walks() {
    std::vector<Walk> out;
    for (const auto& [w, h] : {std::pair{80, 24}, std::pair{80, 25}, std::pair{132, 43}}) {
        for (const auto& [program, name] : walks) out.push_back({program, name, w, h});
    }
    return out;
}

void PrintTo(const Walk& w, std::ostream* out) { *out << w.program << "/" << w.name << " at " << w.w << "x" << w.h; }

class RecordedScreens : public Pane, public ::testing::WithParamInterface<Walk> {};

TEST_P(RecordedScreens, ReadAsRecorded) {
    const Walk& walk = GetParam();
    const fs::path script = fs::path(ZORBLATT_SCENARIOS) / walk.program / (std::string(walk.name) + ".keys");
    const auto steps = tmux_steps(read_file(script));
    ASSERT_TRUE(steps.has_value()) << script;
    const auto screens = recorded(
        fs::path(ZORBLATT_TERMINAL_SCREENS) / walk.program / (std::string(walk.name) + ".txt"), walk.w, walk.h);
    ASSERT_FALSE(screens.empty());
    start_in(std::string("./") + walk.program, walk.w, walk.h);
    // Keys typed before the program set the terminal up would be lost.
    ASSERT_TRUE(wait_for([](const std::string& s) { return s.find_first_not_of(" \n") != std::string::npos; }))
        << screen();
    // Below 25 rows a text screen's view depends on where it was before (it
    // moves only as far as it must): any 24 rows in a row of the 25 read as
    // recorded, the corner marks aside.
    const auto full =
        walk.h < 25 ? recorded(fs::path(ZORBLATT_TERMINAL_SCREENS) / walk.program / (std::string(walk.name) + ".txt"),
                               walk.w, 25)
                    : screens;
    auto window_of = [&](const std::string& shown_text, const std::string& whole) {
        auto rows = lines_of(shown_text);
        const auto all = lines_of(whole);
        for (auto* row : {&rows.front(), &rows.back()}) {
            for (const char* mark : {"\u25B2", "\u25BC"}) {
                if (row->size() >= 3 && row->compare(row->size() - 3, 3, mark) == 0) row->resize(row->size() - 3);
            }
        }
        for (std::size_t top = 0; top + rows.size() <= all.size(); ++top) {
            bool same = true;
            for (std::size_t i = 0; i < rows.size() && same; ++i) {
                std::string a = rows[i], b = all[top + i];
                a.erase(a.find_last_not_of(' ') + 1);
                if (a != b && !(b.rfind(a, 0) == 0 && (i == 0 || i + 1 == rows.size()))) same = false;
            }
            if (same) return true;
        }
        return false;
    };
    auto check = [&](const std::string& snap) {
        const std::string& want = screens.at(snap);
        EXPECT_TRUE(wait_for(
            [&](const std::string& s) {
                return trimmed(s) == want || (walk.h < 25 && window_of(trimmed(s), full.at(snap)));
            },
            60))
            << (snap.empty() ? "the end" : "snap " + snap) << "\nrecorded:\n"
            << want << "shown:\n"
            << trimmed(screen());
    };
    auto settle = [&](const std::string& before) {
        using namespace std::chrono;
        const auto give_up = steady_clock::now() + seconds(5);
        std::string last = before;
        auto still_since = steady_clock::now();
        bool answered = false;
        while (steady_clock::now() < give_up) {
            std::this_thread::sleep_for(milliseconds(50));
            if (const std::string now = screen(); now != last) {
                last = now;
                still_since = steady_clock::now();
                answered = true;
            } else if (answered && steady_clock::now() - still_since >= milliseconds(400)) {
                return;
            }
        }
    };
    for (const Step& s : *steps) {
        if (!s.snap.empty()) {
            check(s.snap);
        } else {
            // Typed at a pace the program follows: the PC's keyboard buffer
            // holds 15 keys, and a slow build (sanitizers, a loaded machine)
            // prints an answer more slowly than keys come. So the next key
            // waits until the screen has answered this one and stood still a
            // moment (a few seconds at most, for a key that shows nothing or
            // a screen that never stands still).
            const std::string before = screen();
            keys(s.keys);
            settle(before);
        }
    }
    // A run that ended in a chain goes on in the next program here.
    const std::string trace = read_file(script.parent_path() / (std::string(walk.name) + ".trace"));
    if (trace.find("chain ") == std::string::npos) check("");
}

std::string walk_name(const ::testing::TestParamInfo<Walk>& p) {
    return std::string(p.param.program) + "_" + p.param.name + "_" + std::to_string(p.param.w) + "x" +
           std::to_string(p.param.h);
}

INSTANTIATE_TEST_SUITE_P(Walks, RecordedScreens, ::testing::ValuesIn(all_walks()), walk_name);

TEST_F(Pane, MenuAt80x25ShowsItsKeyNamesAndEntryLettersAsCharacters) {
    start_in("./zorblatt", 80, 25);
    ASSERT_TRUE(wait_for_text("Nothing here is urgent.", 60)) << screen();
    ASSERT_TRUE(wait_for_text("zilwok")) << screen();  // the strip is drawn after the screen
    // Each key name on the row of what it does, as characters.
    const std::pair<const char*, const char*> key_rows[] = {
        {"\xe2\x86\x91", "scroll the list"}, {"\xe2\x86\x93", "scroll the list"}, {"Home", "back to the top of it"},
        {"PgUp", "the entry before"},        {"PgDn", "the entry after"},         {"Esc", "leave, if you must"},
    };
    for (const auto& [key, what] : key_rows) {
        const std::string row = row_with(what);
        EXPECT_NE(row.find(key), std::string::npos) << key << ": " << row;
    }
    EXPECT_TRUE(std::regex_search(row_with("start that entry"), std::regex(R"(^ +a +to +i +start that entry)")))
        << row_with("start that entry");
    // The key names in reverse: dark on their white caps.
    EXPECT_NE(coloured_row_with("Home").find("48;2;255;255;255m"), std::string::npos) << coloured_row_with("Home");
    // Each entry's letter beside its name, in its red box's colour.
    const std::pair<char, const char*> entries[] = {
        {'a', "idiot"}, {'b', "quizzard"}, {'c', "eraser"}, {'d', "junkmail"}, {'e', "zilwok"}};
    for (const auto& [letter, name] : entries) {
        const std::string row = row_with(name);
        EXPECT_TRUE(std::regex_search(row, std::regex(std::string("^ +") + letter + " +" + name + " "))) << row;
        EXPECT_NE(coloured_row_with(name).find("48;2;255;85;85m"), std::string::npos) << coloured_row_with(name);
    }
}

}  // namespace
