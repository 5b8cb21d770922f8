// zorblatt: the collection's menu program.
//
// Start-up on the 320x200 screen with its own palette, a loading text and an
// animated title built from packed pictures, then the menu: a full-screen
// picture with a window through which a tall picture strip scrolls. Letters
// a-i (or PgUp/PgDn) pick an entry: five start other programs, four show joke
// screens that end in a strip of their own, viewed the same way.
//
// The return marker is one byte of "main.pac" (at return_marker_offset). What
// bad or missing files do:
// - "main.pac" missing or shorter than the marker's offset + 1: the marker
//   reads as 0, so every start is a fresh one; the title pictures the file
//   does not hold unpack to black (the engine reads what a file lacks as 0).
// - Writing the marker changes that one byte and nothing else; a short file
//   is first extended with zero bytes, so the pictures before the marker are
//   kept as they are. A missing "main.pac" is not made: the write is dropped.
// - Any missing picture, bank or strip file shows black where its picture
//   would be; the menu still runs and every key works.
// - A marker the menu never writes: 1 or 9 behave like a return from that
//   entry; 4 or 8 make the strip special (junkmail or ranndumb) play over the
//   menu at row 0, since the trigger row starts at 0, and leave the menu strip
//   in the joke strip's window; 10-255 followed by PgUp reach act_on_item with
//   no entry, which shows the menu afresh (PgUp had closed the strip file, so
//   the strip is reloaded whole) and keeps the lowered current_item.
#pragma once

#include <console>

#include <array>
#include <functional>
#include <string_view>

#include "picture_engine.h"
#include "slots.h"

// The file that holds the return marker (and the title pictures).
inline constexpr std::string_view marker_file = "main.pac";

// The programs of the entries that start one, by current_item ("" for the
// joke entries and for 0).
inline constexpr std::array<std::string_view, 10> entry_programs = {
    "", "", "quizzard", "eraser", "", "zilwok", "mazelock", "glittrix", "", "",
};

// The joke entries: intro bank, strip, and the strip row of its special.
struct Joke {
    int item;
    std::string_view intro_bank;
    std::string_view strip;
    int trigger_row;  // -1: never
};
inline constexpr Joke jokes[] = {
    {1, "idiotlod", "idiot", -1},
    {4, "junklod", "junkmail", 540},
    {8, "rannlod", "ranndumb", 263},
    {9, "fakelod", "fakecred", -1},
};

// The ten lines of the loading text.
inline constexpr std::array<std::string_view, 10> loading_text = {
    "This rather lengthy incoherent sentence",  "is here for the express purpose of",
    "giving you something to read while you",   "sit and wait for yet another big and",
    "stupid file to load from your disk drive", "so there is no need at all to read it,",
    "understand it, remember it or tell your",  "friends about it, and if by some chance",
    "you have read this far anyway, then",      "just forget I said it.",
};

// The program-wide variables and the subroutines.
struct Zorblatt {
    explicit Zorblatt(console::Console& c) : con(c), engine(c) {}

    console::Console& con;
    pictures::PictureEngine engine;  // buffers, window, scroll_step, strip state

    int current_item = 0;     // entry last chosen, 1-9, or 0; starts as the return marker
    bool menu_active = true;  // the menu strip is shown (not a joke strip)
    int top_row = 0;          // strip row on the window's top line
    int trigger_row = 0;      // top_row at which play_special runs; -1 never

    // Title dissolve tables.
    std::array<int, 20> column_order{};  // byte columns in reveal order
    std::array<int, 89> pair_order{};    // line pairs in visiting order
    std::array<int, 89> column_phase{};  // per line pair: its place in column_order

    // The strip to show and its window, set by menu start and the joke intros.
    std::string_view strip_name;
    int strip_x = 0;
    int strip_y = 0;
    int strip_height = 0;

    // Called after the loading text and after each window copy of the title,
    // the joke intros and the strip specials, with the name of the step.
    // Empty in the program; tests use it to watch every step.
    std::function<void(std::string_view step)> on_step;
    // Called at every pause of the title, the joke intros and the strip
    // specials: kind "delay_loop" with its count, or "integer count" for the
    // short pause of the seventh swallow frame. Empty in the program.
    std::function<void(std::string_view kind, long steps)> on_pause;
    // Called at the start of every strip viewer pass. Empty in the program.
    std::function<void()> on_viewer_pass;

    // What handle_keys and act_on_item leave the viewer to do.
    enum class Next { go_on, new_pass, menu_start };

    // Start-up, then the menu for ever; leaves only by chain_program.
    void run();

    // Start-up and title
    void start_up();
    void set_palette();
    void build_dissolve_tables();
    int read_return_marker();
    void write_return_marker(int value);
    void show_loading_text();
    void play_title();
    void title_frames(const pictures::BankPicture& p);
    void title_bands(const pictures::BankPicture& p);
    void title_dissolve(const pictures::BankPicture& p);
    void title_upwards(const pictures::BankPicture& p);
    void title_diagonal(const pictures::BankPicture& p);
    void tone_sweep();

    // Menu, strip viewer and dispatch
    void menu_start();
    void run_strip_viewer();  // returns only to go back to menu start
    Next handle_keys();
    Next act_on_item();
    void show_strip_row_0();

    // Joke screens
    void joke_screen(const Joke& joke);
    void wipe_header(const pictures::BankPicture& banner);
    void draw_whole(const pictures::BankPicture& p);
    void reveal_down(const pictures::BankPicture& p);
    void play_special();
    void sinking_animation();
    void first_swallow_stage();
    void second_swallow_stage();

    // Shared steps
    void unpack_picture(pictures::SourceStore store, const pictures::BankPicture& p);
    void show_at_once(const pictures::BankPicture& p);
    void step_done(std::string_view step);  // calls on_step
    void delay_loop(long n);                // the engine's pause; calls on_pause
    void integer_count(long n);             // an empty loop over an integer counter; calls on_pause
};

void run_zorblatt(console::Console& con);
