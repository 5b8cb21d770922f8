// mazelock: a joke maze game for the 320x200 four-colour screen.
//
// A 40-column title and level menu, a generation screen that only counts up
// and pauses, then one of two fixed layouts walked with awkward keys. The
// maze lives on the screen alone: walls are pixels of colour 3 and every
// collision test reads a pixel back.
#pragma once

#include <console>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

// The two layouts as the game reads them, number by number: a polyline is a
// run of x, y pairs ended by -1, a layout a run of polylines ended by one
// more -1. The expert layout comes first.
inline constexpr std::array<int, 82> maze_table = {
    // expert
    174,
    199,
    174,
    120,
    318,
    120,
    318,
    80,
    174,
    80,
    174,
    0,
    -1,
    136,
    199,
    136,
    120,
    0,
    120,
    0,
    80,
    136,
    80,
    136,
    0,
    -1,
    -1,
    // novice
    136,
    20,
    136,
    0,
    -1,
    174,
    20,
    174,
    0,
    -1,
    136,
    199,
    136,
    150,
    -1,
    174,
    199,
    174,
    170,
    318,
    170,
    318,
    20,
    0,
    20,
    0,
    150,
    294,
    150,
    294,
    40,
    24,
    40,
    24,
    130,
    270,
    130,
    270,
    60,
    48,
    60,
    48,
    110,
    246,
    110,
    246,
    80,
    72,
    80,
    72,
    95,
    219,
    95,
    -1,
    -1,
};

// How many numbers of maze_table the expert layout takes.
inline constexpr std::size_t expert_layout_length = 27;

// The game's program-wide variables and its subroutines.
struct Mazelock {
    console::Console& con;

    // Title and generation screen
    std::string selection{};        // the accepted menu key: "1", "2" or "3"
    float work_size = 0;            // 450 for "1", 900 for "2"
    float counter = 0;              // the fake generation counter
    float first_limit = 0;          // where the first counter stops
    float pause_length = 0;         // steps of the pause between the counters
    std::size_t read_position = 0;  // next number of maze_table

    // Play
    float player_x = 0, player_y = 0;  // centre of the player's plus sign
    float player_colour = 0;
    float next_x = 0, next_y = 0;  // candidate position
    float move_count = 0;          // accepted moves in this game
    float give_up_limit = 0;       // moves before Escape is accepted
    std::string key_text{};
    int key_code = 0;

    // Called after each value of the generation counter has been written.
    // Empty in the game; a test uses it to watch every value.
    std::function<void()> on_counter_shown{};

    // Runs the game: the title comes back after every finished game; only
    // the menu's "3" leaves (by starting the menu program).
    void run();

    // Title, level menu and generation screen
    void title_and_menu();
    void generation_screen();
    void show_counter();  // one value of the generation counter
    float read_number();  // the next number of maze_table

    // Maze and play
    void draw_maze();
    void play();
    void draw_player();
    void draw_legend();
    void bump_sound();
    void win_sound();
};

void run_mazelock(console::Console& con);
