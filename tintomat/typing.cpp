// The typing area of the colour screen: its line buffers, the typing
// cursor, the editing keys, and the key loop that also hands the colour
// keys to the colour screen.
#include "tintomat.h"

#include <console_keys>

namespace tintomat {

// Columns count from 1, so line[c - 2] is the character left of column c. From column 7 of the
// start text, c begins at 6, finds the blank in column 5 and stays; from column 1 the result is
// held at 1.
int word_left_column(std::string_view line, int col) {
    int c = col - 1;
    while (c > 1 && line[static_cast<std::size_t>(c - 2)] != ' ') --c;
    return c < 1 ? 1 : c;
}

int word_right_column(std::string_view line, int col, int screen_width) {
    // Index col is the column after the cursor, so a blank under the cursor is passed over. From
    // column 1 of the start text the blank is at index 4, p is 5 and the result 6.
    const auto found = line.find(' ', static_cast<std::size_t>(col));
    const int p = found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
    return p + 1 > screen_width ? screen_width : p + 1;
}

// Needs col from 1 to the line's length; beyond that, substr throws. At the last column the second
// piece is empty and only the blank is added.
void remove_character(std::string& line, int col) {
    const auto at = static_cast<std::size_t>(col);
    line = line.substr(0, at - 1) + line.substr(at) + " ";
}

bool insert_blank_at(std::string& line, int col) {
    if (line.size() >= max_line_length) {
        // Full: make room only by dropping a trailing blank.
        if (line.back() != ' ') return false;
        line.pop_back();
    }
    line.insert(static_cast<std::size_t>(col - 1), 1, ' ');
    return true;
}

}  // namespace tintomat

void Tintomat::run_key_loop() {
    namespace keys = console::keys;
    for (;;) {
        locate_typing_cursor();
        std::string key;
        while (key.empty()) key = con.read_key();

        // Not const, because F1 turns it into F2 below: the lines are cleared first and then
        // redrawn, so the F2 test has to stay after the F1 test.
        int code = keys::extended_code(key);
        if (code >= 0) {
            if (code == keys::f3) next_foreground();
            if (code == keys::alt_f3) previous_foreground();
            if (code == keys::f4) next_background();
            if (code == keys::alt_f4) previous_background();
            if (code == keys::f1) {
                clear_typing_area();
                code = keys::f2;
            }
            if (code == keys::f5) switch_blink();
            if (code == keys::f2) redraw_typing_area();
            if (code == keys::ins) insert_blank();
            if (code == keys::del) delete_at_cursor();
            // The key test comes first, so the row changes for this key alone. It is moved before
            // the edge is checked and then put back; the other arrows work the same way.
            if (code == keys::up && --cursor_row < first_typing_row) {
                con.beep();
                cursor_row = first_typing_row;
            }
            if (code == keys::down && ++cursor_row > 25) {
                con.beep();
                cursor_row = 25;
            }
            if (code == keys::left && --cursor_col < 1) {
                con.beep();
                cursor_col = 1;
            }
            if (code == keys::right && ++cursor_col > screen_width) {
                con.beep();
                cursor_col = screen_width;
            }
            if (code == keys::f10) {
                leave_colour_screen();
                return;
            }
            if (code == keys::home) set_cursor(first_typing_row, 1);
            if (code == keys::end) set_cursor(25, 1);
            if (code == keys::pgup) set_cursor(first_typing_row, screen_width);
            if (code == keys::pgdn) set_cursor(25, screen_width);
            if (code == keys::ctrl_left) word_left();
            if (code == keys::ctrl_right) word_right();
            continue;
        }

        // Without the cast, codes above 127 could turn negative where char is signed: 200 would
        // become -56.
        const int ch = static_cast<unsigned char>(key[0]);
        if (ch == keys::enter) {
            cursor_col = 1;
            if (++cursor_row > 25) cursor_row = first_typing_row;
        } else if (ch == keys::backspace) {
            delete_left();
        } else if (ch == 7 || (ch >= 9 && ch <= 12)) {
            // Bell, tab, line feed, vertical tab and form feed would act as
            // controls on the screen: ignored.
        } else {
            type_character(ch);
        }
    }
}

void Tintomat::locate_typing_cursor() { con.locate(cursor_row, cursor_col, true, 2, 5); }

void Tintomat::set_cursor(int row, int col) {
    cursor_row = row;
    cursor_col = col;
}

std::string& Tintomat::cursor_line() { return typing_lines[cursor_row - first_typing_row]; }

// Overwrites without shifting the rest. The character prints where run_key_loop last placed the
// cursor, and it is stored before the column moves on. After the last cell, typing goes on at the
// first.
void Tintomat::type_character(int ch) {
    con.print_text(std::string(1, static_cast<char>(ch)));
    cursor_line()[static_cast<std::size_t>(cursor_col - 1)] = static_cast<char>(ch);
    if (++cursor_col > screen_width) {
        cursor_col = 1;
        if (++cursor_row > 25) cursor_row = first_typing_row;
    }
}

void Tintomat::delete_left() {
    // At column 1 the cursor stays, so the character under it goes instead.
    if (cursor_col > 1) --cursor_col;
    tintomat::remove_character(cursor_line(), cursor_col);
    redraw_typing_row();
}

void Tintomat::delete_at_cursor() {
    // Stepping right cancels delete_left's step back, so the cursor ends where it was. At column
    // 80 it is 81 only until then.
    ++cursor_col;
    delete_left();
}

void Tintomat::insert_blank() {
    if (!tintomat::insert_blank_at(cursor_line(), cursor_col)) {
        con.beep();
        return;
    }
    redraw_typing_row();
}

void Tintomat::word_left() { cursor_col = tintomat::word_left_column(cursor_line(), cursor_col); }

void Tintomat::word_right() { cursor_col = tintomat::word_right_column(cursor_line(), cursor_col, screen_width); }

void Tintomat::print_shown_part(int row) {
    con.locate(row, 1, false);
    // An inserted blank can make a line longer than the screen; uncut, it would run into the next
    // row. The hidden rest stays in the buffer and Del can bring it back.
    con.print_text(
        std::string_view(typing_lines[row - first_typing_row]).substr(0, static_cast<std::size_t>(screen_width)));
}

void Tintomat::redraw_typing_row() { print_shown_part(cursor_row); }

void Tintomat::redraw_typing_area() {
    // Sets the colour itself, unlike redraw_typing_row, which prints in whatever is set. Blink
    // adds 16 to the foreground, so 7 becomes 23.
    con.set_colour(foreground + blink, background);
    for (int r = first_typing_row; r <= 25; ++r) print_shown_part(r);
}

void Tintomat::clear_typing_area() {
    // A fresh string also drops any hidden part grown by Ins. Lines not shown at this width keep
    // their text.
    for (int r = first_typing_row; r <= 25; ++r) typing_lines[r - first_typing_row] = std::string(80, ' ');
    set_cursor(first_typing_row, 1);
}
