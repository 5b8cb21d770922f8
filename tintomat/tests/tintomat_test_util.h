// Shared helpers of the colour tester's tests: a run of the whole program on
// a headless console with a key script, and readers of cells and attributes
// of the screen it left or of its snaps.
#pragma once

#include "tintomat.h"

#include <console_testing>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace tintomat_test {

using console::Snapshot;
using console::testing::RunResult;
using console::testing::run_program;

inline constexpr int hline = 0xC4, full = 0xDB, right_half = 0xDE, triangle = 0x11;

inline RunResult run(const std::string& keys) { return run_program(run_tintomat, {.keys = keys}); }

// The characters of n cells from (row, col), as bytes.
inline std::string cells(const Snapshot& s, int row, int col, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += static_cast<char>(s.char_at(row, col + k));
    return out;
}

inline std::string repeat(int n, const std::string& keys) {
    std::string out;
    for (int k = 0; k < n; ++k) out += keys;
    return out;
}

inline int beeps(const RunResult& r) { return static_cast<int>(std::count(r.trace.begin(), r.trace.end(), "beep")); }

inline std::string trimmed(std::string_view text) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline const std::string width_prompt = "          Enter display width to use (40/80/Any function key exits)";
inline const std::string yn_prompt = "Do you want to see the instructions or quit? (Y/N/Q)";

// The colour screen in 40 or 80 columns, straight from the title.
inline std::string screen_of(int width) { return width == 40 ? "n4" : "n8"; }

// A marker (the triangle and its letter, bright white) at a cell.
struct Marker {
    int row, col;
};

inline void expect_marker(const Snapshot& s, Marker m, char letter) {
    EXPECT_EQ(s.char_at(m.row, m.col), triangle) << letter << " at " << m.row << "," << m.col;
    EXPECT_EQ(s.char_at(m.row, m.col + 1), letter) << letter << " at " << m.row << "," << m.col;
    EXPECT_EQ(s.attr_at(m.row, m.col), 15);
}

// n full blocks of a colour from (row, col).
inline void expect_blocks(const Snapshot& s, int row, int col, int n, int colour) {
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(s.char_at(row, col + k), full) << row << "," << col + k;
        EXPECT_EQ(s.attr_at(row, col + k), colour) << row << "," << col + k;
    }
}

}  // namespace tintomat_test
