// The title pictures: a corner that says "HEY", then "look" over arrows, a banner wiped in
// as bands (first a false title, then the real one), a small line, a tall
// fun meter revealed by the dissolve, a stack built from the bottom, a button
// that gets pushed, and a computer revealed by the diagonal wipe.
#include "art.h"

namespace art {

namespace {

Canvas corner() {
    // Only lines 0-7 and 20-21 of the second frame stay once the bands are in.
    Canvas c = slot_canvas("main", 1);  // two 32-line frames, one above the other
    c.centre(0, c.w, 8, "HEY", style(white, 16, 12, true));
    c.centre(0, c.w, 23, "psst", style(cyan));
    c.centre(0, c.w, 32, "look", style(cyan));
    c.centre(0, c.w, 40, "\x19\x19\x19", style(red, 16, 12, true));
    return c;
}

// Six 12-line bands: rows 0-35 are shown first, then rows 36-71 replace them.
// The middle of every band (pixels 192-271) is later covered by the fun meter.
Canvas banner() {
    Canvas c = slot_canvas("main", 2);
    c.text(8, 2, "A TITLE", white);
    c.text(8, 14, "(NOT THIS ONE)", cyan);
    c.text(8, 26, "THIS ONE:", white);
    c.fill(0, 36, c.w, 12, red);
    c.text(8, 37, "ZORBLATT", style(white, 16, 10, true));
    c.text(8, 50, "the collection", white);
    c.text(8, 62, "no refunds.", cyan);
    return c;
}

Canvas small_line() {
    Canvas c = slot_canvas("main", 3);
    c.fill(0, 2, 100, 2, cyan);
    c.polygon({{100, 0}, {111, 3}, {100, 6}}, red);
    return c;
}

Canvas fun_meter() {
    Canvas c = slot_canvas("main", 4);
    c.text(4, 0, "FUN-METER", white);
    // The tube and its bulb.
    c.fill(24, 14, 16, 140, white);
    c.fill(28, 16, 8, 138, black);
    c.disc(32, 162, 14, 12, white);
    c.disc(32, 162, 10, 8, red);
    c.fill(30, 146, 4, 10, red);
    const char* labels[] = {"MAX", "LOT", "BIT", "LOW", "NIL"};
    for (int i = 0; i < 5; ++i) {
        const int y = 20 + 30 * i;
        c.text(0, y - 3, labels[i], i == 4 ? red : cyan);
        c.fill(40, y, 6, 2, white);
    }
    c.text(46, 137, "\x1B", red);
    c.text(54, 137, "NOW", red);
    return c;
}

Canvas stack() {
    Canvas c = slot_canvas("main", 5);
    const char* words[] = {"NEARLY", "NINE", "PROGRAMS"};
    for (int i = 0; i < 3; ++i) {
        const int y = 12 * i;
        c.fill(0, y, c.w, 11, i == 1 ? red : cyan);
        c.centre(0, c.w, y + 2, words[i], style(i == 1 ? white : black));
    }
    return c;
}

void button_base(Canvas& c) { c.fill(2, 22, 28, 8, white); }

Canvas button() {
    Canvas c = slot_canvas("main", 6);
    c.disc(16, 21, 11, 9, red);
    button_base(c);
    c.centre(32, 64, 2, "DO", style(white));
    c.centre(32, 64, 12, "NOT", style(white));
    c.centre(32, 64, 22, "PUSH", style(white));
    c.text(0, 38, "\x18 BUTTON", cyan);
    return c;
}

Canvas pushed_button() {
    Canvas c = slot_canvas("main", 8);
    c.disc(16, 23, 11, 3, red);
    button_base(c);
    // A finger from above, pressing.
    c.fill(12, 0, 9, 17, white);
    c.disc(16, 17, 4, 3, white);
    return c;
}

Canvas computer() {
    Canvas c = slot_canvas("main", 7);
    c.fill(8, 2, 96, 56, cyan);
    c.fill(14, 7, 84, 45, black);
    c.text(18, 10, "A>", cyan);
    c.text(34, 10, "GO", white);
    c.text(18, 22, "PRESS THE", white);
    c.text(18, 32, "BUTTON", white);
    c.text(18, 42, "\x10\x10\x10", red);
    c.fill(48, 58, 16, 6, cyan);
    c.fill(0, 66, 112, 12, white);
    c.fill(4, 71, 104, 2, black);
    return c;
}

Picture bank(int number, Canvas c) { return {Kind::bank_picture, "main", number, std::move(c)}; }

}  // namespace

std::vector<Picture> title_pictures() {
    std::vector<Picture> out;
    out.push_back(bank(1, corner()));
    out.push_back(bank(2, banner()));
    out.push_back(bank(3, small_line()));
    out.push_back(bank(4, fun_meter()));
    out.push_back(bank(5, stack()));
    out.push_back(bank(6, button()));
    out.push_back(bank(7, computer()));
    out.push_back(bank(8, pushed_button()));
    return out;
}

}  // namespace art
