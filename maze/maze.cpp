#include "maze.h"

#include <console_keys>

#include <cmath>
#include <cstdlib>

namespace {

namespace keys = console::keys;

// Counting steps spent after each counter value, so that the counter runs
// at a pace a person can follow on a fast machine.
constexpr long counter_pace_steps = 40;

// The wall and text colour of the 320x200 screen.
constexpr int wall_colour = 3;

int whole(float v) { return static_cast<int>(v); }

}  // namespace

void run_mazelock(console::Console& con) {
    Mazelock game{con};
    game.run();
}

void Mazelock::run() {
    for (;;) {
        title_and_menu();
        generation_screen();
        draw_maze();
        play();
    }
}

// ---------------------------------------------------------------- title

void Mazelock::title_and_menu() {
    // On the first pass this gives a 40-column text screen; after a game the
    // graphics mode stays and the menu appears in its text grid.
    con.clear_screen();
    con.set_width(40);

    con.locate(4, 12);
    con.print_text(" MAZELOCK 101", true);
    con.print_text("", true);
    con.locate(6, 6);
    con.print_text("Select difficulty level", true);
    con.print_text("", true);
    con.locate(8, 6);
    con.print_text("1- Novice", true);
    con.locate(9, 6);
    con.print_text("2- Expert", true);
    con.locate(10, 6);
    con.print_text("3- Exit", true);
    con.print_text("", true);
    con.locate(12, 6);
    con.print_text("Enter Selection ");

    // Keys outside "1"-"3" are dropped without a sign.
    std::string key;
    for (;;) {
        key = con.wait_key();
        const auto code = static_cast<unsigned char>(key.empty() ? 0 : key[0]);
        if (code >= '1' && code <= '3') break;
    }
    con.print_text(key, true);
    selection = key;

    if (selection == "3") con.chain_program("zorblatt");
    work_size = static_cast<float>(selection[0] - '0') * 450.0f;
}

void Mazelock::generation_screen() {
    con.print_text("", true);
    con.print_text("Please wait while I generate the maze.", true);
    con.locate(20, 1);
    con.print_text("Calculating:");
    read_position = 0;

    first_limit = 0.4f * work_size;
    counter = 1;
    while (counter <= first_limit) show_counter();

    con.locate(21, 1);
    con.print_text("Whoops, where was I?", true);
    pause_length = 8.0f * work_size;
    con.count_loop(static_cast<long>(pause_length));
    con.locate(21, 1);
    con.print_text("Oh, yea             ", true);

    // The second counter goes on from the first value past first_limit.
    con.locate(20);
    while (counter <= work_size) show_counter();

    con.clear_screen();
    con.set_screen_mode(console::GRAPHICS_MEDIUM);
}

void Mazelock::show_counter() {
    // The number's leading blank lands on column 12, over the colon.
    con.locate({}, 12);
    con.print_text(console::Console::number_text(counter));
    con.print_text("000");
    if (on_counter_shown) on_counter_shown();
    con.count_loop(counter_pace_steps);
    counter += std::floor(6.0f * con.random_fraction()) + 1.0f;
}

float Mazelock::read_number() {
    // Past the end reads as the end marker, so a layout always ends.
    if (read_position >= maze_table.size()) return -1;
    return static_cast<float>(maze_table[read_position++]);
}

// ---------------------------------------------------------------- maze

void Mazelock::draw_maze() {
    if (selection == "1") {
        for (std::size_t i = 0; i < expert_layout_length; ++i) read_number();
    }
    draw_legend();

    for (;;) {
        float x = read_number();
        if (x == -1) break;
        float y = read_number();
        con.set_pixel(whole(x), whole(y), wall_colour);
        for (;;) {
            const float pen_x = x, pen_y = y;
            x = read_number();
            if (x == -1) break;
            y = read_number();
            con.draw_line(whole(pen_x), whole(pen_y), whole(x), whole(y), wall_colour);
        }
    }
}

void Mazelock::draw_legend() {
    con.locate(25, 18);
    con.print_text("start", true);
    con.locate(1, 19);
    con.print_text("end", true);
    con.locate(23, 25);
    con.print_text("ESC to quit", true);
    con.locate(1, 1);
    con.print_text("move with", true);
    con.locate(2, 1);
    con.print_text("Alt =, Shift F1", true);
    con.locate(1, 25);
    con.print_text("Cntrl Home", true);
    con.locate(2, 25);
    con.print_text(" and `5'", true);
}

void Mazelock::draw_player() {
    const int x = whole(player_x), y = whole(player_y), c = whole(player_colour);
    con.draw_line(x + 1, y, x - 1, y, c);
    con.draw_line(x, y + 1, x, y - 1, c);
}

void Mazelock::bump_sound() {
    con.sound_tone(275, 2);
    con.sound_tone(300, 3);
}

void Mazelock::win_sound() {
    con.sound_tone(200, 2);
    con.sound_tone(150, 1);
    con.sound_tone(100, 2);
}

// ---------------------------------------------------------------- play

void Mazelock::play() {
    player_x = 160;
    player_y = 190;
    player_colour = 2;
    draw_player();
    move_count = 0;
    give_up_limit = std::floor(10.0f * con.random_fraction()) + 20.0f;

    for (;;) {
        do {
            key_text = con.read_key();
        } while (key_text.empty());

        if (key_text == keys::character(keys::esc)) {
            if (move_count > give_up_limit) return;
            if (move_count < give_up_limit) {
                con.locate(21, 1);
                con.print_text("you give up", true);
                con.locate(22, 1);
                con.print_text("too easily", true);
            }
        }
        // Only the digit 5 and extended keys are used; Escape ends up here too.
        if (!(key_text == "5" || key_text.size() == 2)) continue;

        key_code = static_cast<unsigned char>(key_text.back());
        next_x = player_x;
        next_y = player_y;
        con.locate(21, 1);
        con.print_text("           ", true);
        con.locate(22, 1);
        con.print_text("          ", true);

        // The look-ahead pixel is the outer end of the arm in the direction
        // of travel; a wall there refuses the move silently.
        int ahead_x = 0, ahead_y = 0;
        bool look_ahead = true;
        switch (key_code) {
            case '5':  // the digit 5: left
                next_x = player_x - 2;
                ahead_x = whole(next_x) - 1, ahead_y = whole(next_y);
                break;
            case keys::alt_equals:  // right
                next_x = player_x + 2;
                ahead_x = whole(next_x) + 1, ahead_y = whole(next_y);
                break;
            case keys::ctrl_home:  // up
                next_y = player_y - 2;
                ahead_x = whole(next_x), ahead_y = whole(next_y) - 1;
                break;
            case keys::shift_f1:  // down
                next_y = player_y + 2;
                ahead_x = whole(next_x), ahead_y = whole(next_y) + 1;
                break;
            default:  // any other extended key: a move on the spot
                look_ahead = false;
                break;
        }
        if (look_ahead && con.get_pixel(ahead_x, ahead_y) == wall_colour) continue;

        if (next_y < 1 || next_y > 198 || next_x < 1 || next_x > 318 ||
            con.get_pixel(whole(next_x), whole(next_y)) == wall_colour) {
            bump_sound();
            continue;
        }

        if (next_y < 10 && std::abs(next_x - 160) < 21) break;

        move_count += 1;
        player_colour = 0;
        draw_player();
        player_colour = std::floor(2.0f * con.random_fraction()) + 1.0f;
        player_x = next_x;
        player_y = next_y;
        draw_player();
    }

    con.locate(13, 2);
    con.print_text("Congratulations, You won!!!!", true);
    win_sound();
    con.locate({}, 2);
    con.print_text("Whoopee.  Hit any space bar.", true);
    while (con.wait_key() != " ") {}
}
