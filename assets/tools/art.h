// The picture sets of the menu program, drawn on canvases. Each function
// returns the pictures of one set; zorart writes them as the PNG sources.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace art {

enum class Kind { bank_picture, strip, screen };

struct Picture {
    Kind kind;
    std::string set;  // bank, strip or screen name as in the slot table
    int number;       // picture number inside a bank, 0 otherwise
    Canvas canvas;
};

std::vector<Picture> title_pictures();  // bank "main"
std::vector<Picture> menu_pictures();   // screen "menu", strip "FOOLMENU"
std::vector<Picture> joke_pictures();   // the four intro banks, "chipdip", "swallow"
std::vector<Picture> strip_pictures();  // the four joke strips

// Helpers shared by the drawings.
TextStyle style(int fg, int cell_w = 8, int cell_h = 8, bool bold = false, int bg = -1);

// Lays out lines of text downwards: y advances by `pitch` per line.
struct Column {
    Canvas& c;
    int x;
    int y;
    int pitch = 10;
    void say(const std::string& s, int fg = white);
    void says(const std::vector<std::string>& lines, int fg = white);
    void gap(int rows) { y += rows; }
};

}  // namespace art

namespace art {
// A blank canvas of the size of picture `number` of bank `bank` (slot table).
Canvas slot_canvas(const char* bank, int number);
}  // namespace art
