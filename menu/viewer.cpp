// The menu: its screen and strip, the strip viewer loop, the keys and the
// dispatch to programs and joke screens.
#include "menu.h"

#include <console_keys>

#include <string>

namespace {

namespace keys = console::keys;

const pictures::StripWindow& menu_strip() { return *pictures::find_strip("FOOLMENU"); }

// Entry number of a letter a-i or A-I, else 0.
int letter_item(unsigned char ch) {
    if (ch >= 'a' && ch <= 'i') return ch - 'a' + 1;
    if (ch >= 'A' && ch <= 'I') return ch - 'A' + 1;
    return 0;
}

const Joke* find_joke(int item) {
    for (const Joke& j : jokes)
        if (j.item == item) return &j;
    return nullptr;
}

}  // namespace

// The menu screen, then the menu strip from row 0. Reloads the strip every
// time: the screen picture overwrites its packed bytes.
void Zorblatt::menu_start() {
    engine.show_screen_picture(pictures::find_screen("menu")->name);
    menu_active = true;
    engine.strip_loading = true;
    con.locate(1, 1);
    const pictures::StripWindow& s = menu_strip();
    strip_name = s.name;
    strip_x = s.x;
    strip_y = s.y;
    strip_height = s.height;
    const int width = engine.open_strip(strip_name, strip_height);
    engine.set_window(strip_x, strip_y, strip_height, width);
    top_row = 0;
    engine.scroll_step = 0;
    show_strip_row_0();
}

void Zorblatt::show_strip_row_0() {
    engine.unpack_settings.token_offset = 2;
    engine.unpack_window();
    engine.copy_window();
}

// One pass per loop: redraw while scrolling, keys, a little more of the
// strip file, the special at its row, then one row on. Never waits for a
// key, so the strip goes on loading while nobody types.
void Zorblatt::run_strip_viewer() {
    for (;;) {
        if (on_viewer_pass) on_viewer_pass();
        engine.unpack_settings.token_offset = 2 + engine.row_index[top_row];
        if (engine.scroll_step != 0) {
            engine.unpack_window();
            engine.copy_window();
        }
        const Next next = handle_keys();
        if (next == Next::menu_start) return;
        if (next == Next::new_pass) continue;
        if (engine.strip_loading) engine.load_more_strip();
        if (top_row == trigger_row) play_special();
        top_row = top_row + engine.scroll_step;
        if (top_row < 0) {
            top_row = 0;
            engine.scroll_step = 0;
        } else if (top_row > engine.last_top_row) {
            top_row = engine.last_top_row;
            engine.scroll_step = 0;
        }
    }
}

// Acts on every key waiting, then hands back to the viewer.
Zorblatt::Next Zorblatt::handle_keys() {
    for (;;) {
        const std::string key = con.read_key();
        if (key.empty()) return Next::go_on;

        if (key.size() == 2 && key[0] == '\0') {
            int& step = engine.scroll_step;
            switch (static_cast<unsigned char>(key[1])) {
                case keys::down: step = step == 1 ? 0 : 1; break;
                case keys::up: step = step == -1 ? 0 : -1; break;
                case keys::home:
                    top_row = 0;
                    step = 0;
                    show_strip_row_0();
                    return Next::new_pass;
                case keys::pgup:
                    current_item = current_item - 1;
                    if (current_item > 0) {
                        engine.close_files();
                        if (act_on_item() == Next::menu_start) return Next::menu_start;
                    } else {
                        current_item = 0;
                    }
                    break;
                case keys::pgdn:
                    current_item = current_item + 1;
                    if (current_item < 10) {
                        engine.close_files();
                        if (act_on_item() == Next::menu_start) return Next::menu_start;
                    } else {
                        current_item = 0;
                    }
                    break;
                default: break;  // End and every other extended key
            }
            continue;
        }

        const auto ch = static_cast<unsigned char>(key[0]);
        if (ch == keys::esc) {
            if (!menu_active) return Next::menu_start;
            write_return_marker(0);
            con.chain_program("return");
        }
        if (!menu_active) continue;  // letters do nothing on a joke strip
        const int item = letter_item(ch);
        if (item == 0) continue;
        current_item = item;
        if (act_on_item() == Next::menu_start) return Next::menu_start;
    }
}

// Starts the entry's program, or shows its joke screen and hands the joke's
// strip to the viewer. An item with no entry (10 or more, only from a damaged
// marker and PgUp) shows the menu afresh: PgUp has closed the strip file.
Zorblatt::Next Zorblatt::act_on_item() {
    if (current_item >= 0 && current_item < static_cast<int>(entry_programs.size()) &&
        !entry_programs[current_item].empty()) {
        write_return_marker(current_item);
        con.chain_program(entry_programs[current_item]);
    }
    const Joke* joke = find_joke(current_item);
    if (joke == nullptr) return Next::menu_start;

    joke_screen(*joke);
    top_row = 0;
    engine.scroll_step = 0;
    menu_active = false;
    engine.strip_loading = true;
    const int width = engine.open_strip(strip_name, strip_height);
    engine.set_window(strip_x, strip_y, strip_height, width);
    engine.unpack_window();
    engine.copy_window();
    return Next::go_on;
}
