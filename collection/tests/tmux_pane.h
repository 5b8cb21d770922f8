// A tmux server of its own for a test: one pane running a program of the
// disk on the terminal back-end, its keys sent through tmux, what it shows
// read back with capture-pane.
#pragma once

#include "process.h"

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

namespace tmux_pane {

namespace fs = std::filesystem;
using test_support::read_file;

inline std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What a shell command prints.
inline std::string output_of(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line)) out.push_back(line);
    return out;
}

// A line of the pane without its colours.
inline std::string plain(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b') {
            while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7E && line[i] != '[')) ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

// Every step-th character of a line (UTF-8), from the first: a row of a
// scaled-up mode, where each character stands step cells wide.
inline std::string every_of_line(const std::string& text, std::size_t step) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xF0)
            n = 4;
        else if (b >= 0xE0)
            n = 3;
        else if (b >= 0xC0)
            n = 2;
        chars.push_back(text.substr(i, n));
        i += n;
    }
    std::string out;
    for (std::size_t i = 0; i < chars.size(); i += step) out += chars[i];
    return out;
}

// every_of_line for each line of a screen.
inline std::string every(const std::string& screen, std::size_t step) {
    std::string out;
    for (const auto& l : lines_of(screen)) out += every_of_line(l, step) + "\n";
    return out;
}

// A tmux server of its own, one pane (160x50 unless started in another
// size) running a shell command in a copy of the disk.
class Pane : public ::testing::Test {
protected:
    void SetUp() override {
        if (output_of("command -v tmux").empty())
            GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        socket = "zorblatt-" + std::to_string(::getpid()) + "-" + info->name();
        for (char& c : socket) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        dir = fs::temp_directory_path() / socket;
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(ZORBLATT_DISK_DIR, dir / "disk", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    void TearDown() override {
        if (socket.empty()) return;
        tmux("kill-server");
        fs::remove_all(dir);
    }

    std::string tmux(const std::string& args) {
        return output_of("tmux -L " + socket + " -f /dev/null " + args + " 2>/dev/null");
    }

    // Starts the pane with a shell command, run in the disk folder.
    void start(const std::string& command, const std::string& colorterm = "truecolor") {
        start_in(command, 160, 50, "COLORTERM=" + colorterm + " TERM=screen");
    }
    // In a pane of cols x rows, with the variables given (export syntax).
    void start_in(const std::string& command, int cols, int rows,
                  const std::string& vars = "COLORTERM=truecolor TERM=screen") {
        const std::string script = "cd " + quoted((dir / "disk").string()) + " && export " + vars +
                                   " ZORBLATT_CONSOLE=terminal && " + command + "; sleep 600";
        tmux("-u new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -s pane " +
             quoted(script));
    }
    // start_in, the bytes the program writes kept in dir/raw from its first.
    void start_captured(const std::string& command, int cols, int rows, const std::string& vars) {
        const std::string go = (dir / "go").string();
        start_in("while [ ! -e " + quoted(go) + " ]; do sleep 0.05; done; " + command, cols, rows, vars);
        tmux("pipe-pane -t pane -o " + quoted("cat >> " + quoted((dir / "raw").string())));
        std::ofstream(go) << "go\n";
    }
    std::string raw() { return read_file(dir / "raw"); }
    void keys(const std::string& args) { tmux("send-keys -t pane " + args); }
    std::string screen() { return tmux("capture-pane -t pane -p -N"); }
    std::string colours() { return tmux("capture-pane -t pane -p -e -N"); }
    std::string format(const std::string& f) { return tmux("display-message -t pane -p " + quoted(f)); }

    // Waits until the pane shows what the predicate looks for (a guard
    // against a hang, not a measure of speed).
    bool wait_for(const std::function<bool(const std::string&)>& seen, int seconds = 30) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < give_up) {
            if (seen(screen())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool wait_for_text(const std::string& text, int seconds = 30) {
        return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, seconds);
    }

    // The row of the pane (plain) holding text, or "".
    std::string row_with(const std::string& text) {
        for (const auto& l : lines_of(screen())) {
            if (l.find(text) != std::string::npos) return l;
        }
        return {};
    }
    // The coloured row whose plain text holds text, or "".
    std::string coloured_row_with(const std::string& text) {
        for (const auto& l : lines_of(colours())) {
            if (plain(l).find(text) != std::string::npos) return l;
        }
        return {};
    }

    std::string socket;
    fs::path dir;
};

}  // namespace tmux_pane
