#include "standins.h"

#include <string>

namespace {

void not_on_this_disk(console::Console& con, const std::string& name) {
    con.set_screen_mode(console::TEXT);
    con.set_width(80);
    con.set_colour(15, 1, 1);
    con.clear_screen();
    con.locate(10, 1);
    const std::string line1 = "The program " + name + " is not on this disk.";
    const std::string line2 = "It never was. We checked twice, then lost the notes.";
    const std::string line3 = "Press any key to go back to the menu.";
    // An ERASER line of 39 characters starts at (81 - 39) / 2 = 21, with 20 cells free before it.
    con.locate(10, static_cast<int>((81 - line1.size()) / 2));
    con.print_text(line1, true);
    con.locate(12, static_cast<int>((81 - line2.size()) / 2));
    con.print_text(line2, true);
    con.set_colour(14, 1);
    con.locate(15, static_cast<int>((81 - line3.size()) / 2));
    con.print_text(line3);
    con.wait_key();
    con.set_colour(7, 0, 0);
    con.clear_screen();
    con.chain_program("zorblatt");
}

}  // namespace

void run_return(console::Console& con) { con.end_program(); }
void run_eraser(console::Console& con) { not_on_this_disk(con, "ERASER"); }
void run_zilwok(console::Console& con) { not_on_this_disk(con, "ZILWOK"); }
