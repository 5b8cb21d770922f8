// The joke screens: their intros, the hand-over to the strip viewer, and
// the animations that two strips play at a given row.
#include "menu.h"

#include <algorithm>

namespace {

using pictures::BankPicture;
using pictures::SourceStore;

const pictures::Bank& bank(std::string_view name) { return *pictures::find_bank(name); }
const BankPicture& picture(std::string_view bank_name, int number) {
    return *pictures::find_picture(bank(bank_name), number);
}
const pictures::StripWindow& strip(std::string_view name) { return *pictures::find_strip(name); }

}  // namespace

// The intro from the joke's bank, then the strip and its window for the
// viewer, and the row of the strip's special.
void Zorblatt::joke_screen(const Joke& joke) {
    const pictures::Bank& intro = bank(joke.intro_bank);
    engine.load_bank_blocks(intro.name, 0, intro.blocks - 1);
    wipe_header(*pictures::find_picture(intro, 1));
    const BankPicture* whole = pictures::find_picture(intro, 2);
    const BankPicture* revealed = pictures::find_picture(intro, 3);
    if (whole != nullptr && revealed != nullptr) {
        draw_whole(*whole);
        reveal_down(*revealed);
    }
    const pictures::StripWindow& s = strip(joke.strip);
    strip_name = s.name;
    strip_x = s.x;
    strip_y = s.y;
    strip_height = s.height;
    trigger_row = joke.trigger_row;
}

// The banner wiped in column by column, twice: the top 16 lines, then all 18.
void Zorblatt::wipe_header(const BankPicture& banner) {
    con.clear_screen();
    engine.set_window(banner.x, banner.y, banner.height, banner.width);
    unpack_picture(SourceStore::packed_store, banner);
    pictures::CopySettings& c = engine.copy_settings;
    c.bytes_per_line = 1;
    c.source_skip = banner.width - 1;
    for (int k = 0; k <= 1; ++k) {
        for (int col = 0; col <= 79; ++col) {
            c.source_offset = 1 + col;
            c.line_pairs = 8 + k;
            c.screen_offset = pictures::screen_offset(banner.x, banner.y) + col;
            engine.copy_window();
            step_done("banner");
            delay_loop(25);
        }
    }
}

void Zorblatt::draw_whole(const BankPicture& p) {
    engine.set_window(p.x, p.y, p.height, p.width);
    unpack_picture(SourceStore::packed_store, p);
    engine.copy_window();
    step_done("whole");
}

// Replaces what draw_whole drew from the top down, one line pair a step.
void Zorblatt::reveal_down(const BankPicture& p) {
    engine.set_window(p.x, p.y, p.height, p.width);
    unpack_picture(SourceStore::packed_store, p);
    pictures::CopySettings& c = engine.copy_settings;
    c.bytes_per_line = p.width;
    c.line_pairs = 1;
    c.source_skip = 0;
    for (int m = 0; m <= p.height / 2 - 1; ++m) {
        c.source_offset = 1 + 2 * m * p.width;
        c.screen_offset = pictures::screen_offset(p.x, p.y) + 80 * m;
        engine.copy_window();
        step_done("reveal");
        delay_loop(250);
    }
}

// Runs whenever the viewer's top_row reaches trigger_row. It looks only at
// current_item, not at the strip shown, so after a visit to a joke strip it
// can play over the menu strip too; it then leaves that strip in the joke
// strip's window.
void Zorblatt::play_special() {
    const int width = engine.window.width;
    const pictures::StripWindow* home = nullptr;
    if (current_item == 4) {
        sinking_animation();
        home = &strip("junkmail");
    } else if (current_item == 8) {
        if (trigger_row == engine.last_top_row) {
            second_swallow_stage();
        } else {
            first_swallow_stage();
        }
        home = &strip("ranndumb");
    } else {
        return;
    }
    engine.set_window(home->x, home->y, home->height, width);
    engine.unpack_settings.token_offset = 2 + engine.row_index[top_row];
    engine.scroll_step = 1;
    delay_loop(400);
}

// A picture moving down two lines a step over a background; from step 4 on
// its lowest drawn line stays at line 169, so less of it shows each step.
void Zorblatt::sinking_animation() {
    const pictures::Bank& b = bank("chipdip");
    engine.load_animation_bank(b.name, b.blocks);

    const BankPicture& background = picture("chipdip", 1);
    engine.set_window(background.x, background.y, background.height, background.width);
    unpack_picture(SourceStore::animation_store, background);
    engine.copy_window();
    step_done("sinking background");

    const BankPicture& sinking = picture("chipdip", 2);
    engine.set_window(sinking.x, sinking.y, sinking.height, sinking.width);
    unpack_picture(SourceStore::animation_store, sinking);
    pictures::CopySettings& c = engine.copy_settings;
    constexpr int lowest_pair_end = 85;  // the line pair below line 169
    const int top_pair = sinking.y / 2;
    for (int i = 0; i <= 20; ++i) {
        c.line_pairs = std::min(sinking.height / 2, lowest_pair_end - top_pair - i);
        c.screen_offset = pictures::screen_offset(sinking.x, sinking.y) + 80 * i;
        engine.copy_window();
        step_done("sinking");
        delay_loop(200);
    }
    trigger_row = -1;
}

// Eight frames in one place; then the glide waits for the strip's last row.
void Zorblatt::first_swallow_stage() {
    const pictures::Bank& b = bank("swallow");
    engine.load_animation_bank(b.name, b.blocks);
    const BankPicture& first = picture("swallow", 1);
    engine.set_window(first.x, first.y, first.height, first.width);
    delay_loop(200);
    for (int frame = 1; frame <= 8; ++frame) {
        unpack_picture(SourceStore::animation_store, picture("swallow", frame));
        engine.copy_window();
        step_done("swallow frame");
        if (frame == 1) {
            delay_loop(700);
        } else if (frame <= 6) {
            delay_loop(200);
        } else if (frame == 7) {
            integer_count(300);
        }
    }
    trigger_row = engine.last_top_row;
}

// A picture drawn 56 times, one byte column further left each step and one
// line pair lower every seventh step; nothing is erased behind it. It uses
// whatever the animation store holds (the swallow bank, once the first
// stage has run).
void Zorblatt::second_swallow_stage() {
    const BankPicture& glide = picture("swallow", 9);
    engine.set_window(glide.x, glide.y, glide.height, glide.width);
    delay_loop(500);
    unpack_picture(SourceStore::animation_store, glide);
    pictures::CopySettings& c = engine.copy_settings;
    for (int i = 0; i <= 55; ++i) {
        c.screen_offset = pictures::screen_offset(glide.x, glide.y) - i + 80 * (i / 7);
        engine.copy_window();
        step_done("glide");
        delay_loop(200);
    }
    trigger_row = -1;
}
