/*
 * Holds two fixed tables, the programs the collection can run and the byte of the disk that is the
 * user's state, and hands each out as a read-only view. The executable's main passes both to the
 * console host together with the command line. The manual writer walks the same program table at
 * build time and passes over the rows marked as started by programs, so a row's mark decides
 * whether its name reaches the list of installed names. In the key texts a tab parts the keys from
 * their meaning and a line feed ends each entry, a form that new rows have to keep.
 */
#include "programs.h"

#include "adventure.h"
#include "maze.h"
#include "menu.h"
#include "quiz.h"
#include "standins.h"
#include "tintomat.h"

namespace {

// Started by other programs only: no name of its own in an install.
constexpr auto stand_in = console::Program::StartedBy::programs;

// One row a program: its name, entry, --help texts, touch keys. A new
// program is its folder (whose zorblatt_console_program names it), its
// header included above and its row here.
constexpr console::Program programs[] = {
    {"zorblatt", run_zorblatt,
     "The collection's menu: an animated title drawn from packed pictures, then a menu screen with a picture "
     "strip to scroll through. Its entries start the quiz, the maze game and the text adventure, and four joke "
     "screens show strips of their own. It reads its pictures from the disk folder and keeps one byte of state "
     "there, in main.pac: after a program it started, it goes straight to the menu.",
     "Up, Down\tscroll the strip; the same key again stops it\n"
     "Home\tback to the top of the strip\n"
     "a to i\tthe entry of that letter\n"
     "PgUp, PgDn\tthe entry before, the entry after\n"
     "Esc\tleave the collection (on a joke strip: back to the menu)\n",
     "row: Up, Down, Home, PgUp, PgDn, Esc\n"
     "grid: a, b, c, d, e, f, g, h, i\n"
     "entries: abcdefghi\n"},
    {"quizzard", run_quizzard,
     "A multiple-choice quiz of 20 nonsense questions with sound effects, a score and a mock rating of the "
     "player's weirdness. It goes back to the menu when it ends.",
     "any key\tbegin, at the start prompt\n"
     "A to D\tanswer the question\n"
     "Space\tthe next question (any key but Esc)\n"
     "Esc\tat the start prompt back to the menu; during the questions on to the results\n"
     "Y, N\tafter the results: another try, or back to the menu\n",
     "row: A, B, C, D\n"
     "row: Space \"Space: go on\" \"Space, go on\", Esc, Y, N\n"},
    {"mazelock", run_mazelock,
     "A maze game in 320x200 graphics: a level menu, a maze-generation screen, then a maze walked with awkward "
     "keys. It goes back to the menu from its level menu.",
     "1, 2, 3\tnovice level, expert level, back to the menu\n"
     "5\tmove left\n"
     "Alt+=\tmove right\n"
     "Ctrl+Home\tmove up\n"
     "Shift+F1\tmove down\n"
     "Esc\tgive up, back to the level menu (taken only after enough moves)\n"
     "Space\tafter a win: back to the level menu\n",
     "pad: Ctrl-Home, 5, Alt-=, Shift-F1\n"
     "row: 1, 2, 3, Space, Esc\n"},
    {"glittrix", run_glittrix,
     "A one-room text adventure in the 640x200 graphics mode: type what to do at the prompt, in the words of "
     "adventure games. It goes back to the menu when it ends.",
     "any key\tstart, at the title\n"
     "letters, Enter\ttype a command, and give it\n"
     "N\tat \"Another game <Y/N>?\": back to the menu (any other key plays again)\n",
     "typing\n"
     "row: Keyboard, Enter, Backspace, Esc\n"},
    {"tintomat", run_tintomat,
     "A colour tester for the 16 text colours: a chart with their names and numbers, and a typing area to try "
     "foreground, background and blink combinations in. Nothing in the collection starts it.",
     "Y, N, Q\tat the title: the instructions, the width question, leave\n"
     "4, 8\t40 or 80 columns (a function key leaves)\n"
     "F1\tclear the typing area\n"
     "F2\tthe typing area again in the colours chosen\n"
     "F3, Alt+F3\tthe next or the previous foreground colour\n"
     "F4, Alt+F4\tthe next or the previous background colour\n"
     "F5\tblink on or off\n"
     "F10\tback to the title\n"
     "arrows\tmove in the typing area\n"
     "Home, End, PgUp, PgDn\tto the corners of the typing area\n"
     "Ctrl+Left, Ctrl+Right\ta word to the left, to the right\n"
     "Backspace, Del, Ins\tdelete to the left, delete, insert a blank\n"
     "Alt+digits on the keypad\ttype the character of that code\n",
     "typing\n"
     "row: F1, F2, F3, F4, F5\n"
     "row: F10, Alt-F3, Alt-F4, Keyboard\n"},
    {"return", run_return, "A stand-in for the program the collection is left to: it ends the collection.", "", "",
     stand_in},
    {"eraser", run_eraser,
     "A stand-in for an outside program the menu starts (its entry c): one screen saying it is not on this disk.",
     "any key\tback to the menu\n", "", stand_in},
    {"zilwok", run_zilwok,
     "A stand-in for an outside program the menu starts (its entry e): one screen saying it is not on this disk.",
     "any key\tback to the menu\n", "", stand_in},
};

// The menu's return marker: which entry it started last.
constexpr console::UserState user_state[] = {{"main.pac", 7776}};

}  // namespace

// The view covers the whole array and takes its length from it, so a row added to the table needs
// no count changed here. The array is a constant that lives as long as the process: callers may
// keep the view, own nothing and have nothing to free. The manual writer calls this twice, for its
// list of names and for the page, and relies on getting the same rows in the same order both
// times.
std::span<const console::Program> collection_programs() { return programs; }
// A view of a constant array, valid for the whole run like the program table's. Its one row names
// a file and a position in it, counted from 0. The line mode test writes a zero at that same
// position, 7776, to get a fresh start with the title, so the number has to change in both places
// together.
std::span<const console::UserState> collection_user_state() { return user_state; }
