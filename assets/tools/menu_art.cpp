// The menu screen (with the strip window left black for the strip) and the
// menu strip that lists the nine entries.
#include "art.h"
#include "slots.h"

namespace art {

namespace {

// A key cap: a white box with the key's name in black.
int key_cap(Canvas& c, int x, int y, const std::string& name) {
    // Three pixels of margin on each side: "Home" makes a cap 38 wide. The right edge is returned
    // so the caller can place the next cap.
    const int w = text_width(name) + 6;
    c.fill(x, y, w, 10, white);
    c.text(x + 3, y + 1, name, style(black));
    return x + w;
}

Canvas menu_screen() {
    Canvas c(320, 200);
    c.fill(0, 0, 320, 18, red);
    c.text(8, 1, "ZORBLATT", style(white, 16, 16, true));
    c.text(232, 5, "MAIN MENU", style(white));
    c.text(8, 24, "The keys, and what they do:", cyan);

    struct Row {
        std::vector<std::string> keys;
        std::string what;
    };
    const Row rows[] = {
        {{"\x18", "\x19"}, "scroll the list"}, {{"Home"}, "back to the top of it"},   {{"PgUp"}, "the entry before"},
        {{"PgDn"}, "the entry after"},         {{"a", "-", "i"}, "start that entry"}, {{"Esc"}, "leave, if you must"},
    };
    int y = 35;
    for (const Row& r : rows) {
        int x = 16;
        for (const std::string& k : r.keys) {
            // A dash is no key but a range: the word "to" takes 16 pixels plus 2 on each side.
            if (k == "-") {
                c.text(x + 2, y + 1, "to", white);
                x += 20;
            } else {
                x = key_cap(c, x, y, k) + 4;
            }
        }
        // The fixed column keeps the descriptions aligned; the widest key group, "a to i", ends at
        // 68.
        c.text(104, y + 1, r.what, white);
        y += 11;
    }
    // The strip window (lines 112-187) stays black; a rule above and below it.
    const pictures::StripWindow* w = pictures::find_strip("FOOLMENU");
    // Heading and rules are placed relative to the window, so they follow if its slot moves, and
    // they stay outside its lines.
    c.text(8, w->y - 10, "\x19 the entries \x19", style(cyan));
    c.fill(136, w->y - 6, 176, 2, cyan);
    c.fill(0, w->y + w->height + 1, 320, 2, cyan);
    c.text(8, w->y + w->height + 4, "Nothing here is urgent.", cyan);
    return c;
}

Canvas menu_strip() {
    const pictures::StripWindow* w = pictures::find_strip("FOOLMENU");
    // A working height, cut down at the end. Nine entries use 147 rows; ten would just fill the
    // 160, and beyond that the closing line falls off.
    Canvas c(320, 160);
    c.text(8, 2, "Nine entries. Choose one wisely.", cyan);
    struct Entry {
        const char* name;
        const char* what;
    };
    const Entry entries[] = {
        {"idiot", "the test you cannot pass"}, {"quizzard", "the quiz: 20 questions"},
        {"eraser", "erases. that is all."},    {"junkmail", "mail you never ordered"},
        {"zilwok", "nobody knows. try it."},   {"mazelock", "the maze, with odd keys"},
        {"glittrix", "the adventure, 1 room"}, {"ranndumb", "random facts, all dumb"},
        {"fakecred", "who to blame, roughly"},
    };
    int y = 14;
    for (int i = 0; i < 9; ++i) {
        c.fill(8, y, 16, 11, red);
        // The letter comes from the position, 0 giving 'a' and 8 giving 'i', so reordering the
        // entries changes the letters beside them.
        c.text(12, y + 2, std::string(1, static_cast<char>('a' + i)), style(white, 8, 8, true));
        c.text(32, y + 2, entries[i].name, white);
        c.text(112, y + 2, entries[i].what, cyan);
        y += 13;
    }
    c.text(8, y + 4, "That is all of them. Honestly.", cyan);
    y += 16;
    // The strip is kept at least 6 rows taller than its window, however short the list is.
    return c.crop(0, 0, 320, std::max(y, w->height + 6));
}

}  // namespace

std::vector<Picture> menu_pictures() {
    std::vector<Picture> out;
    out.push_back({Kind::screen, "menu", 0, menu_screen()});
    out.push_back({Kind::strip, "FOOLMENU", 0, menu_strip()});
    return out;
}

}  // namespace art
