/*
 * Small helpers for the picture sets: they bundle text settings, stack lines down a canvas, and
 * size blank canvases from the slot table. Bad layouts and unknown slots throw.
 */
#include "art.h"

#include <stdexcept>

namespace art {

TextStyle style(int fg, int cell_w, int cell_h, bool bold, int bg) {
    TextStyle s;
    s.fg = fg;
    s.bg = bg;
    s.cell_w = cell_w;
    s.cell_h = cell_h;
    s.bold = bold;
    return s;
}

void Column::say(const std::string& s, int fg) {
    // Canvas drawing would silently clip the text. On a 208-pixel strip with x = 4, 25 characters
    // fit.
    if (x + text_width(s) > c.w) throw std::runtime_error("too wide for its picture: \"" + s + "\"");
    c.text(x, y, s, fg);
    y += pitch;
}

void Column::says(const std::vector<std::string>& lines, int fg) {
    for (const std::string& s : lines) say(s, fg);
}

}  // namespace art

#include <stdexcept>

#include "slots.h"

namespace art {

Canvas slot_canvas(const char* bank, int number) {
    const pictures::Bank* b = pictures::find_bank(bank);
    const pictures::BankPicture* p = b ? pictures::find_picture(*b, number) : nullptr;
    if (!p) throw std::runtime_error(std::string("no slot ") + bank + " " + std::to_string(number));
    // Slot widths count groups of four pixels.
    return Canvas(p->width * 4, p->height);
}

}  // namespace art
