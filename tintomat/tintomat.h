// The colour tester: the 16 text colours with names and numbers, and a
// typing area to try foreground, background and blink combinations on.
#pragma once

#include <console>

#include <array>
#include <cstddef>
#include <string_view>

// The program: runs until it chains to "return".
void run_tintomat(console::Console& con);

namespace tintomat {

// The embedded colour names, read in order at start-up: the 40-column set
// (colours 0-15), then the 80-column set.
extern const std::array<std::string_view, 32> colour_name_list;

// Instruction page 1, rows 3 to 23 (the last row is printed without a line break).
extern const std::array<std::string_view, 21> instruction_page_1;

// Instruction page 2, the ten texts printed from row 3; the sixth runs on
// into the next screen row.
extern const std::array<std::string_view, 10> instruction_page_2;

// The longest a typing line may grow under Ins. At this length Ins drops a
// trailing blank to make room, and beeps without changing the line when the
// last character is not a blank, so no typed character is ever lost.
inline constexpr std::size_t max_line_length = 255;

}  // namespace tintomat
