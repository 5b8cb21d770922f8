// The joke intros (a banner, a picture drawn at once and one revealed over
// it) and the two animation banks: a chip dipped into a bowl of dip, and a
// swallow that swallows a fly and later flies off to the left.
#include "art.h"

namespace art {

namespace {

// A banner: the title in wide letters on a red bar (the first wipe shows
// lines 0-15), then a cyan rule (lines 16-17, shown by the second wipe).
Canvas banner(const char* bank, const std::string& title, const std::string& aside) {
    Canvas c = slot_canvas(bank, 1);
    c.fill(0, 0, c.w, 16, red);
    const int end = c.text(8, 2, title, style(white, 16, 12, true));
    if (!aside.empty()) c.text(end + 8, 5, aside, style(black));
    c.fill(0, 16, c.w, 2, cyan);
    return c;
}

void box_text(Canvas& c, int x, int y, const std::string& s, int frame) {
    const int w = text_width(s) + 12;
    c.frame(x, y, w, 14, frame);
    c.text(x + 6, y + 3, s, white);
}

// The idiot test: a form, then a certified expert in a dunce cap.
Canvas idiot_form() {
    Canvas c = slot_canvas("idiotlod", 2);
    c.frame(0, 0, c.w, c.h, cyan, 2);
    c.centre(0, c.w, 6, "FORM 1-D", style(cyan));
    c.centre(0, c.w, 22, "PLEASE", style(white));
    c.centre(0, c.w, 32, "ANSWER", style(white));
    c.centre(0, c.w, 42, "HONESTLY:", style(white));
    c.centre(0, c.w, 60, "ARE YOU", style(white, 8, 8, true));
    c.centre(0, c.w, 70, "AN IDIOT?", style(white, 8, 8, true));
    box_text(c, 10, 86, "YES", white);
    box_text(c, 64, 86, "NO", white);
    c.centre(0, c.w, 106, "(NO RUSH)", style(cyan));
    return c;
}

// What stays beside the strip (pixels 0-99): the expert in a dunce cap.
Canvas idiot_expert() {
    Canvas c = slot_canvas("idiotlod", 3);
    // The cap.
    c.polygon({{48, 4}, {30, 44}, {67, 44}}, red);
    c.text(44, 28, "D", style(white, 8, 8, true));
    // Head, eyes, mouth.
    c.disc(48, 56, 17, 13, white);
    c.fill(40, 52, 3, 3, black);
    c.fill(54, 52, 3, 3, black);
    c.fill(42, 62, 12, 2, black);
    // Body and arms.
    c.polygon({{34, 70}, {62, 70}, {72, 104}, {24, 104}}, cyan);
    c.fill(12, 74, 22, 4, cyan);
    c.fill(62, 74, 22, 4, cyan);
    c.fill(34, 104, 8, 8, white);
    c.fill(54, 104, 8, 8, white);
    c.text(12, 114, "CERTIFIED", style(white));
    c.text(24, 123, "EXPERT", style(red));
    return c;
}

// Junk mail: a mailbox, then the same mailbox stuffed.
void mailbox(Canvas& c, bool full) {
    c.fill(36, 52, 8, 34, cyan);  // the post
    c.fill(6, 20, 68, 32, white);
    c.disc(40, 22, 34, 10, white);
    if (full) {
        c.fill(10, 24, 52, 24, black);
        const int letters[][3] = {{8, 12, 0}, {32, 9, 1}, {14, 26, 1}, {34, 22, 0}, {22, 36, 0}, {44, 34, 1}};
        for (const auto& l : letters) {
            c.fill(l[0], l[1], 26, 14, l[2] ? cyan : white);
            c.frame(l[0], l[1], 26, 14, black);
            c.fill(l[0] + 19, l[1] + 2, 5, 5, red);
        }
        c.fill(68, 4, 4, 30, red);  // the flag, up
        c.fill(58, 4, 12, 8, red);
        c.text(4, 0, "FULL", style(red));
    } else {
        c.fill(68, 30, 4, 16, red);  // the flag, down
        c.fill(68, 40, 12, 6, red);
        c.centre(0, 74, 32, "MAIL", style(black));
    }
}

Canvas mailbox_closed() {
    Canvas c = slot_canvas("junklod", 2);
    mailbox(c, false);
    return c;
}

Canvas mailbox_full() {
    Canvas c = slot_canvas("junklod", 3);
    mailbox(c, true);
    return c;
}

// Ranndumb: a number machine, off, then on with its slip of paper.
void machine(Canvas& c, const std::string& shown, int colour) {
    c.fill(4, 4, 104, 66, cyan);
    c.fill(16, 10, 80, 26, black);
    c.centre(16, 96, 15, shown, style(colour, 16, 16, true));
    c.centre(4, 108, 42, "RANDOMIZER", style(black));
    c.fill(24, 56, 64, 6, black);  // the slot
}

Canvas machine_off() {
    Canvas c = slot_canvas("rannlod", 2);
    machine(c, "--", white);
    return c;
}

Canvas machine_on() {
    Canvas c = slot_canvas("rannlod", 3);
    machine(c, "7", red);
    c.fill(30, 58, 52, 32, white);
    c.centre(30, 82, 66, "7", style(black));
    c.centre(30, 82, 78, "AGAIN", style(black));
    return c;
}

// The bowl of dip; its surface is line 170 of the screen (row 8 here), where
// the chip's lowest drawn line stops.
Canvas dip_bowl() {
    Canvas c = slot_canvas("chipdip", 1);
    c.fill(4, 8, 104, 4, red);                                   // the dip
    c.polygon({{0, 12}, {112, 12}, {96, 37}, {16, 37}}, white);  // the bowl
    c.fill(0, 10, 4, 2, white);
    c.fill(108, 10, 4, 2, white);
    c.centre(0, c.w, 20, "DIP", style(red));
    c.text(72, 0, "FREE", style(cyan));
    return c;
}

// The chip: two black rows on top wipe out where it was a step before.
Canvas chip() {
    Canvas c = slot_canvas("chipdip", 2);
    c.polygon({{2, 4}, {30, 4}, {16, 47}}, white);
    c.polygon({{6, 6}, {26, 6}, {16, 38}}, cyan);
    return c;
}

// The swallow on its perch, with a fly. Step: 0-7. The bird keeps to the
// frame's top 16 rows, which the gliding swallow later passes over: the perch
// (rows 16-18) is left empty.
Canvas swallow_frame(int step) {
    Canvas c = slot_canvas("swallow", step + 1);
    c.fill(0, 16, 64, 3, red);  // the perch
    // Body, head, tail; a rounder body once the fly is in.
    const int belly = step >= 6 ? 3 : 0;
    c.disc(22, 9, 12 + belly, 6, white);
    c.disc(33, 5, 6, 5, white);
    c.polygon({{12, 8}, {0, 1}, {3, 13}}, white);
    c.fill(34, 3, 2, 2, black);  // the eye
    // The beak opens as the fly comes, shuts on it.
    const int open = (step >= 2 && step <= 4) ? step - 1 : 0;
    c.polygon({{38, 4 - open}, {46, 5 - open}, {38, 7 - open}}, red);
    if (open) c.polygon({{38, 7}, {45, 8 + open}, {38, 9}}, red);
    // The fly.
    const int fly_x[] = {60, 56, 52, 48, 44, -1, -1, -1};
    if (fly_x[step] >= 0) {
        c.fill(fly_x[step], 6, 4, 3, cyan);
        c.fill(fly_x[step] + 1, 3, 3, 3, white);
    }
    if (step == 6) c.text(8, 22, "GULP.", style(cyan));
    if (step == 7) c.text(8, 22, "YUM.", style(red));
    return c;
}

// The swallow in flight, gliding left. Its top two rows and its rightmost
// byte column are what each step leaves behind: black above, a cyan trail.
Canvas gliding_swallow() {
    Canvas c = slot_canvas("swallow", 9);
    c.disc(26, 11, 12, 5, white);
    c.disc(14, 10, 6, 4, white);
    c.polygon({{8, 10}, {2, 12}, {8, 12}}, red);
    c.fill(12, 8, 2, 2, black);
    c.polygon({{20, 8}, {44, 2}, {40, 9}}, white);                        // the wing
    c.polygon({{36, 10}, {58, 6}, {50, 12}, {58, 17}, {36, 13}}, white);  // the tail
    c.fill(60, 11, 36, 2, cyan);                                          // the trail
    return c;
}

Picture bank(const char* name, int number, Canvas c) { return {Kind::bank_picture, name, number, std::move(c)}; }

}  // namespace

std::vector<Picture> joke_pictures() {
    std::vector<Picture> out;
    out.push_back(bank("idiotlod", 1, banner("idiotlod", "THE IDIOT TEST", "")));
    out.push_back(bank("idiotlod", 2, idiot_form()));
    out.push_back(bank("idiotlod", 3, idiot_expert()));
    out.push_back(bank("junklod", 1, banner("junklod", "JUNK MAIL", "(for you)")));
    out.push_back(bank("junklod", 2, mailbox_closed()));
    out.push_back(bank("junklod", 3, mailbox_full()));
    out.push_back(bank("rannlod", 1, banner("rannlod", "RANNDUMB", "facts, at random")));
    out.push_back(bank("rannlod", 2, machine_off()));
    out.push_back(bank("rannlod", 3, machine_on()));
    out.push_back(bank("fakelod", 1, banner("fakelod", "FAKE CREDITS", "(all true)")));
    out.push_back(bank("chipdip", 1, dip_bowl()));
    out.push_back(bank("chipdip", 2, chip()));
    for (int i = 0; i < 8; ++i) out.push_back(bank("swallow", i + 1, swallow_frame(i)));
    out.push_back(bank("swallow", 9, gliding_swallow()));
    return out;
}

}  // namespace art
