// The joke strips, scrolled through 120-line windows. The junk mail strip
// offers a chip to dip when the viewer stops at row 540 (the chip dips at the
// lower left); the ranndumb strip shows its swallow fact at row 263 (the
// swallow swallows, on the left) and ends in an empty sky for the swallow to
// glide off through.
#include <stdexcept>

#include "art.h"
#include "menu.h"
#include "slots.h"

namespace art {

namespace {

constexpr int narrow = 208;  // 52 bytes: the strips at byte column 25 or 28
constexpr int window_rows = 120;

// A heading on a red bar, `rows` tall.
void heading(Column& col, const std::string& s, int rows = 14) {
    col.c.fill(0, col.y, col.c.w, rows, red);
    col.c.centre(0, col.c.w, col.y + (rows - 8) / 2, s, style(white, 8, 8, true));
    col.y += rows;
}

// Pads the column down to row `row`; the layout must not have passed it.
void down_to(Column& col, int row, const char* what) {
    if (col.y > row) throw std::runtime_error(std::string(what) + " would start below row " + std::to_string(row));
    col.y = row;
}

Canvas finish(Canvas& c, int rows) { return c.crop(0, 0, c.w, rows); }

Canvas idiot_strip() {
    Canvas c(narrow, 600);
    Column col{c, 4, 0};
    heading(col, "THE IDIOT TEST");
    col.gap(8);
    col.says({"Answer each question in", "your head. Nobody is", "checking. Probably."}, cyan);
    col.gap(8);
    const std::vector<std::vector<std::string>> questions = {
        {"1. Are you reading this?", "   If so, 1 point."},
        {"2. Did you just read the", "   line above again?", "   1 point."},
        {"3. Have you ever pressed", "   a key just to see what", "   it does? 1 point."},
        {"4. Is this a test?", "   It is. 1 point."},
        {"5. Did you pick this", "   entry on purpose?", "   1 point either way."},
    };
    for (const auto& q : questions) {
        col.says(q);
        col.gap(6);
    }
    c.fill(0, col.y, c.w, 2, cyan);
    col.gap(8);
    c.text(4, col.y, "ADD UP YOUR POINTS.", style(white, 8, 8, true));
    col.gap(16);
    c.text(12, col.y, "0-4", red);
    col.say("      you cheated.");
    c.text(12, col.y, "5", red);
    col.say("      idiot.");
    col.gap(8);
    col.says({"Everyone gets 5. The test", "was checked twice, by the", "same person."}, cyan);
    col.gap(8);
    col.says({"Congratulations. You may", "frame this screen."});
    col.gap(8);
    c.fill(20, col.y, 168, 14, white);
    c.centre(20, 188, col.y + 3, "RESULT: IDIOT", style(red, 8, 8, true));
    col.gap(24);
    col.says({"Esc leaves. Home takes", "the test again. It will", "not help."}, cyan);
    col.gap(30);
    return finish(c, col.y);
}

// A letter: a red heading bar, the lines, a frame round it all.
void letter(Column& col, const std::string& title, const std::vector<std::string>& lines) {
    const int top = col.y;
    col.c.fill(0, top, col.c.w, 12, red);
    col.c.text(8, top + 2, title, style(white, 8, 8, true));
    col.y = top + 16;
    const int x = col.x;
    col.x = 8;
    for (const std::string& s : lines) {
        if (8 + text_width(s) > col.c.w - 4) throw std::runtime_error("too wide for a letter: \"" + s + "\"");
        col.say(s);
    }
    col.x = x;
    col.y += 4;
    col.c.frame(0, top, col.c.w, col.y - top, white);
    col.y += 14;
}

Canvas junkmail_strip(int trigger_row) {
    Canvas c(narrow, 1000);
    Column col{c, 4, 0};
    heading(col, "YOUR MAIL (7 LETTERS)");
    col.gap(6);
    col.says({"All of it for you. None", "of it asked for."}, cyan);
    col.gap(10);
    letter(col, "YOU HAVE WON",
           {"Dear Occupant,", "", "You may already have won", "something. We are not", "sure what. Please send",
            "nothing, and we will", "send you more of it.", "", "     Yours, the Sender"});
    letter(col, "FINAL NOTICE",
           {"This is your final", "notice. It is the third", "one this week. More", "final notices will", "follow."});
    letter(col, "SUBSCRIBE NOW",
           {"Subscribe to EMPTY BOX,", "the magazine for people", "who like empty boxes.", "Each month: one box.",
            "Nothing in it. Ever.", "Only 9.99 a month."});
    letter(col, "A CHAIN LETTER",
           {"Copy this letter nine", "times and send it on.", "If you do not, nothing", "will happen to you. We",
            "checked. Nothing at all."});
    letter(col, "YOUR HOROSCOPE",
           {"Today you will read a", "horoscope. You will find", "it vague, in a way.", "Lucky number: 7.",
            "Lucky key: Esc."});
    col.says({"P.S. The next letter has", "something in it."}, cyan);
    // When the viewer stops at the trigger row, the window shows this offer.
    down_to(col, trigger_row + 8, "the chip offer");
    letter(col, "FREE SAMPLE",
           {"Enclosed: one (1) free", "potato chip, pre-owned.", "Dip it at once, before", "it goes stale.", "",
            "Please look to the lower", "left of your screen."});
    c.text(8, col.y - 8, "\x11\x11 there", red);
    col.gap(16);
    letter(col, "THANK YOU",
           {"Thank you for dipping.", "Your chip has been", "billed to your account.", "Please allow six weeks",
            "for the crunch."});
    col.gap(10);
    heading(col, "END OF MAIL");
    col.gap(6);
    c.centre(0, c.w, col.y, "(more tomorrow)", style(cyan));
    col.gap(40);
    return finish(c, col.y);
}

// A fact: its number in red, then its lines.
void fact(Column& col, int n, const std::vector<std::string>& lines) {
    col.c.text(col.x, col.y, "FACT " + std::to_string(n), style(red, 8, 8, true));
    col.y += 12;
    col.says(lines);
    col.y += 10;
}

Canvas ranndumb_strip(int trigger_row) {
    Canvas c(narrow, 1000);
    Column col{c, 4, 0};
    heading(col, "RANDOM DUMB FACTS");
    col.gap(6);
    col.says({"Collected at random. Each", "one checked at random."}, cyan);
    col.gap(10);
    fact(col, 1, {"The number 7 was chosen", "at random. Twice."});
    fact(col, 2, {"Most numbers are larger", "than 7. Nobody knows why."});
    fact(col, 3, {"Nobody has counted to the", "last number. They all", "stopped for lunch."});
    fact(col, 4, {"Fish cannot whistle.", "Many have tried."});
    fact(col, 5, {"A random fact is one you", "did not expect. Like 4."});
    // When the viewer stops at the trigger row, the window shows this fact.
    down_to(col, trigger_row + 10, "the swallow fact");
    fact(col, 6, {"The swallow is a bird.", "It can also swallow.", "", "Watch, on the left:"});
    c.text(4, col.y, "\x11\x11\x11\x11\x11\x11", style(red, 16, 8, true));
    col.gap(40);
    fact(col, 7, {"After a good meal, a", "swallow always leaves.", "Keep watching."});
    fact(col, 8, {"This list has an end.", "You are nearly there."});
    col.gap(20);
    c.centre(0, c.w, col.y, "...and off it goes.", style(white));
    // The rest is sky: the swallow glides off through the window's lower rows.
    col.gap(80);
    return finish(c, std::max(col.y, trigger_row + window_rows + 1));
}

// A credit: the role, dots, and who did it, 38 characters in all.
void credit(Column& col, const std::string& role, const std::string& who) {
    const int dots = 38 - static_cast<int>(role.size() + who.size()) - 2;
    col.c.text(col.x, col.y, role, white);
    col.c.text(col.x + 8 * static_cast<int>(role.size() + 1), col.y, std::string(static_cast<std::size_t>(dots), '.'),
               red);
    col.c.text(col.x + 8 * (38 - static_cast<int>(who.size())), col.y, who, cyan);
    col.y += 12;
}

Canvas fakecred_strip() {
    Canvas c(320, 800);
    Column col{c, 8, 0};
    c.fill(0, 0, c.w, 18, red);
    c.centre(0, c.w, 1, "THE CREDITS", style(white, 16, 16, true));
    col.gap(24);
    c.centre(0, c.w, col.y, "in no particular order", style(cyan));
    col.gap(18);
    credit(col, "Written by", "someone");
    credit(col, "Drawn by", "a ruler, mostly");
    credit(col, "Tested by", "nobody, it seems");
    credit(col, "Sound by", "one speaker");
    credit(col, "Colours by", "four of them");
    credit(col, "Timing by", "a slow loop");
    credit(col, "Catering", "one chip (see d)");
    credit(col, "Legal department", "a locked drawer");
    credit(col, "Head of delays", "the disk drive");
    credit(col, "Random numbers", "7");
    credit(col, "Typing", "two fingers");
    credit(col, "Proofreading", "ytnesba");
    col.gap(10);
    col.says({"Special thanks to you, for reading the", "credits. Nobody reads the credits."}, white);
    col.gap(10);
    col.says({"No programs were harmed in the making", "of this collection. Several were", "confused."}, cyan);
    col.gap(20);
    c.centre(0, c.w, col.y, "THE END", style(red, 16, 16, true));
    col.gap(22);
    c.centre(0, c.w, col.y, "(there is no sequel)", style(cyan));
    col.gap(16);
    c.centre(0, c.w, col.y, "Esc goes back.", style(white));
    col.gap(40);
    return finish(c, col.y);
}

// The row at which the menu program plays a strip's special (its joke table).
int trigger_row(std::string_view strip) {
    for (const Joke& j : jokes)
        if (pictures::same_name(j.strip, strip)) return j.trigger_row;
    throw std::runtime_error("no joke shows the strip " + std::string(strip));
}

}  // namespace

std::vector<Picture> strip_pictures() {
    std::vector<Picture> out;
    out.push_back({Kind::strip, "idiot", 0, idiot_strip()});
    out.push_back({Kind::strip, "junkmail", 0, junkmail_strip(trigger_row("junkmail"))});
    out.push_back({Kind::strip, "ranndumb", 0, ranndumb_strip(trigger_row("ranndumb"))});
    out.push_back({Kind::strip, "fakecred", 0, fakecred_strip()});
    return out;
}

}  // namespace art
