// glittrix: a one-room "hi-res" text adventure.
//
// Everything is text on the 640x200 two-colour screen except one circle on
// the closing screen. The player types sentences at a prompt; a fixed list
// of rules, tried in order on the upper-cased line, picks the answer.
// Leaving to the west ends the game; N or n afterwards goes back to the menu.
#pragma once

#include <console>

#include <string>
#include <string_view>

// `command_line` with every "a" to "z" turned into its capital; every other
// byte (digits, blanks, commas, codes above 127) stays and the length is kept.
std::string upper_cased(std::string_view command_line);

// The number (1 to 9) of the first command rule that matches `command`:
// 1 leave to the west, 2 take the treasure, 3 a blocked direction,
// 4 anything starting with "GO", 5 inventory, 6 look, 7 help, 8 quit,
// 9 not understood. Whole texts are compared, blanks included.
int command_rule(std::string_view command);

// The game's program-wide variables and its subroutines.
struct Glittrix {
    console::Console& con;

    float treasure_taken = 0;    // 1 once taken; back to 0 only by a new game
    std::string command_line{};  // the line as typed at the prompt
    std::string command{};       // command_line upper-cased

    // Runs games until the player answers N or n at the closing question.
    void run();

    void show_adventure_title();
    void describe_cave();
    void read_command();
    void upper_case_command();
    void leave_cave();
    void ask_another_game();
};

void run_glittrix(console::Console& con);
