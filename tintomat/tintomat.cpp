// The colour tester: title screen, instructions and width question, the
// colour chart screen with the combination under test, and the typing area.
#include "tintomat/tintomat.h"

#include <cstdint>
#include <string>

namespace {

using console::Console;
using tintomat::max_line_length;

// Code page 437 characters of the drawing.
constexpr char left_triangle = '\x11';
constexpr char horizontal_line = '\xC4';
constexpr char full_block = '\xDB';
constexpr char lower_half_block = '\xDC';
constexpr char left_half_block = '\xDD';
constexpr char right_half_block = '\xDE';
constexpr char upper_half_block = '\xDF';

// A count of zero or less gives an empty string instead of a huge size_t.
std::string repeated(int n, char c) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), c); }

std::string one_char(int code) { return std::string(1, static_cast<char>(code)); }

// These match the second byte of a two-character key whose first byte is zero. They overlap
// ordinary characters ('<' is 60, like F2), so the zero byte has to be checked first.
constexpr int key_f1 = 59, key_f2 = 60, key_f3 = 61, key_f4 = 62, key_f5 = 63, key_f10 = 68;
constexpr int key_home = 71, key_up = 72, key_pgup = 73, key_left = 75, key_right = 77;
constexpr int key_end = 79, key_down = 80, key_pgdn = 81, key_ins = 82, key_del = 83;
constexpr int key_alt_f3 = 106, key_alt_f4 = 107, key_ctrl_left = 115, key_ctrl_right = 116;

// The combination and the typing lines last for the whole run, F10 included, while the layout
// values and the cursor are set again before the chart is drawn. con is borrowed and must outlive
// the object.
struct Tester {
    Console& con;

    // Where the text video memory lies (B000h monochrome, B800h colour).
    std::uint16_t text_segment = 0xB800;
    // Doubles as the first index of colour_names and swatch_cells and as a factor in the layout
    // sums, so it must stay 0 or 1.
    int wide_mode = 1;       // 0: 40 columns, 1: 80 columns
    int screen_width = 80;

    // The combination under test.
    int foreground = 7;
    int background = 0;
    // Added as it is to the foreground for set_colour; attribute_byte multiplies it by 8 to reach
    // 128, which is bit 7.
    int blink = 0;           // 0 or 16

    std::string colour_names[2][16] = {};
    int swatch_cells[2][16] = {};
    // A row finds its line by its distance from first_typing_row: seven lines are shown at 80
    // columns, six at 40. A line keeps at least 80 characters and grows up to max_line_length;
    // what lies beyond screen_width is stored but not shown.
    std::string typing_lines[8] = {};

    int right_column = 53;
    int first_typing_row = 19;
    int cursor_row = 19;
    int cursor_col = 1;

    // Box pieces; the right-hand pieces carry a blank that clears the cell beside them.
    const std::string box_horizontal = "\xC4";
    const std::string box_top_left = "\xDA";
    const std::string box_bottom_left = "\xC0";
    const std::string box_top_right = "\xBF ";
    const std::string box_bottom_right = "\xD9 ";
    const std::string box_vertical = "\xB3 ";

    // ---- start-up, title, questions

    void run_tester() {
        choose_text_segment();
        con.clear_screen();
        con.set_width(80);
        background = 0;
        foreground = 7;
        blink = 0;
        fill_colour_tables();
        // Done once, ahead of the loop, so typed text survives the return to the title screen.
        fill_typing_lines();
        for (;;) {
            tester_title_screen();
            if (ask_instructions()) show_instructions();
            ask_display_width();
            enter_colour_screen();
        }
    }

    void choose_text_segment() {
        // Bits 4 and 5 of the equipment byte hold the initial video mode. Dividing by 16 brings
        // them down: 30h gives 3, monochrome, while 20h gives 2, a colour mode.
        const int initial_video_mode = (con.read_memory_byte(0, 0x410) / 16) & 3;
        text_segment = initial_video_mode == 3 ? 0xB000 : 0xB800;
    }

    void fill_colour_tables() {
        std::size_t read_position = 0;
        for (int set = 0; set < 2; ++set) {
            for (int colour = 0; colour < 16; ++colour) {
                colour_names[set][colour] = std::string(tintomat::colour_name_list[read_position++]);
                // The half block at the start of the swatch is counted in. In the first set "blue"
                // gets 13 - 4 - 1 = 8 cells and "gray" 13 - 4 = 9, so name and swatch together
                // fill 12 cells on the left and 13 on the right; at 80 columns it is 27 and 28.
                swatch_cells[set][colour] =
                    13 + 15 * set - static_cast<int>(colour_names[set][colour].size()) - (colour < 8 ? 1 : 0);
            }
        }
    }

    void fill_typing_lines() {
        for (auto& line : typing_lines) line = std::string(80, ' ');
        typing_lines[0].replace(0, 25, "This is your typing area.");
    }

    // Needs a clear screen of 80 columns and does not clear it itself: run_tester prepares it the
    // first time, leave_colour_screen after F10.
    void tester_title_screen() {
        con.locate(2, 29);
        con.set_colour(9);
        con.print_text("Kelvantix Presents:", true);
        con.set_colour(2);
        draw_box(4, 20, 8, 40);
        con.set_colour(4);
        draw_box(5, 22, 6, 36);
        con.set_colour(14);
        draw_box(6, 24, 4, 32);
        con.set_colour(5);
        draw_box(7, 26, 2, 28);

        // Each non-blank character takes the next colour; blanks do not use
        // one up (so the trailing blanks get 16, an invisible blinking black).
        const std::string title = "    !! HUEGLIMMERO !!      ";
        // The 27 characters of the title fill columns 27 to 53, exactly the space between the
        // sides of the innermost box at 26 and 54.
        con.locate(8, 27);
        int colour = 1;
        for (char c : title) {
            con.set_colour(colour);
            con.print_text(std::string(1, c));
            if (static_cast<unsigned char>(c) > 32) ++colour;
        }
    }

    // Counts the side boundaries that i has passed: 1 top, 2 right, 3 bottom, 4 left. With height
    // 2 and width 28, i = 5 gives 1, 29 gives 2, 31 gives 3 and 59 gives 4. The corners at 28, 30,
    // 58 and 60 would count as part of a side, so draw_box takes them out first.
    static int box_side(int i, int height, int width) {
        return (i > 0) + (i > width) + (i > height + width) + (i > height + 2 * width);
    }

    // The outline runs clockwise from the cell right of the top-left corner
    // and closes with that corner.
    void draw_box(int top, int left, int h, int w) {
        for (int i = 1; i <= 2 * h + 2 * w; ++i) {
            if (i == w) {
                con.locate(top, left + w);
                con.print_text(box_top_right);
            } else if (i == h + w) {
                con.locate(top + h, left + w);
                con.print_text(box_bottom_right);
            } else if (i == h + 2 * w) {
                con.locate(top + h, left);
                con.print_text(box_bottom_left);
            } else if (i == 2 * h + 2 * w) {
                con.locate(top, left);
                con.print_text(box_top_left);
            } else {
                // The bottom and left sides run backwards. For the box at (7, 26) with h 2 and w
                // 28, i = 31 lands on column 26 + 56 + 2 - 31 = 53, and i = 59 on row 7 + 4 + 56 -
                // 59 = 8.
                switch (box_side(i, h, w)) {
                case 1:
                    con.locate(top, left + i);
                    con.print_text(box_horizontal);
                    break;
                case 2:
                    con.locate(top + i - w, left + w);
                    con.print_text(box_vertical);
                    break;
                case 3:
                    con.locate(top + h, left + 2 * w + h - i);
                    con.print_text(box_horizontal);
                    break;
                default:
                    con.locate(top + 2 * h + 2 * w - i, left);
                    con.print_text(box_vertical);
                    break;
                }
            }
        }
    }

    // True: show the instructions; false: go straight to the width question.
    bool ask_instructions() {
        for (;;) {
            con.set_colour(15);
            con.locate(23, 15);
            con.print_text("Do you want to see the instructions or quit? (Y/N/Q)");
            const std::string key = con.wait_key();
            // Two letters per answer: positions 0 and 1 mean yes, 2 and 3 no, 4 and 5 quit. Other
            // keys, including function keys with their zero first byte, are not found and bring
            // the question again.
            const auto position = std::string_view("YyNnQq").find(key.at(0));
            if (position == std::string_view::npos) continue;
            if (position < 2) return true;
            if (position < 4) return false;
            leave_tester();
        }
    }

    void show_instructions() {
        con.clear_screen();
        con.locate(1, 34);
        con.print_text("Hueglimmero", true);
        con.locate(3);
        const auto& page_1 = tintomat::instruction_page_1;
        for (std::size_t i = 0; i < page_1.size(); ++i) con.print_text(page_1[i], i + 1 < page_1.size());
        if (con.wait_key() == "\r") return;

        con.clear_screen();
        con.print_text("", true);
        con.print_text("", true);
        for (auto text : tintomat::instruction_page_2) con.print_text(text, true);
        con.locate(21);
    }

    void ask_display_width() {
        for (;;) {
            // The row stays and the text has no line end, so a repeated question overwrites
            // itself. After an N on the title screen, its ten leading blanks and 67 characters
            // also cover the Y/N/Q question in columns 15 to 66.
            con.locate({}, 1, true);
            con.print_text("          Enter display width to use (40/80/Any function key exits)");
            const std::string key = con.wait_key();
            // The zero byte starts every extended key, so an arrow key exits here just as a
            // function key does.
            if (key[0] == '\0') leave_tester();
            if (key == "4") {
                wide_mode = 0;
                break;
            }
            if (key == "8") {
                wide_mode = 1;
                break;
            }
        }
        screen_width = 40 + 40 * wide_mode;
    }

    // Must not come back: ask_instructions and ask_display_width have no return after the call and
    // would carry on with their loops.
    [[noreturn]] void leave_tester() { con.chain_program("return"); }

    // ---- the colour screen

    int centre_column(int k) const { return screen_width / 2 - k; }

    // For 8 on 1 this is 8 + 16 = 24, or 18h; with blink on, 16 * 8 = 128 is added, giving 98h.
    int attribute_byte() const { return foreground + 16 * background + 8 * blink; }

    const std::string& name_of(int colour) const { return colour_names[wide_mode][colour]; }

    int name_length(int colour) const { return static_cast<int>(name_of(colour).size()); }

    void enter_colour_screen() {
        // Gives 28 or 53, so that the right-hand bars of 13 or 28 cells end exactly on the last
        // column.
        right_column = screen_width - (13 + 15 * wide_mode) + 1;
        // At 40 columns the sample sentence takes rows 17 and 18, which moves the ruled line and
        // the typing area down by one row.
        first_typing_row = 20 - wide_mode;
        con.set_width(screen_width);
        // The questions left 15 on 0; a change of width may have reset the
        // colours, so the screen is cleared in 15 on 0 explicitly.
        con.set_colour(15, 0);
        con.clear_screen();

        // The heading is centred by (width - length) / 2 rounded to the nearest
        // whole number; for "Hueglimmero" that is 14.5 or 34.5 and is rounded up.
        const std::string heading = "Hueglimmero";
        const int twice = screen_width - static_cast<int>(heading.size());
        con.locate(1, (twice + 1) / 2);
        con.print_text(heading, true);

        con.locate(3, centre_column(5));
        con.print_text("Selections:");
        const char* const legend[] = {"F1-Clear", "F2-Reset", "F3-Foreground", "F4-Background", "F5-Blink", "F10-Exits"};
        for (int row = 9; row <= 14; ++row) {
            con.locate(row, centre_column(6));
            con.print_text(legend[row - 9]);
        }
        draw_chart();
        // Has to come before show_attribute, which reads and repaints the cell under the cursor; a
        // column left over from 80 columns could lie outside a 40-column screen.
        cursor_row = first_typing_row;
        cursor_col = 1;
        show_attribute();
        con.set_colour(7, 0);
        con.locate(first_typing_row - 1, 1);
        con.print_text(repeated(screen_width, horizontal_line));
        // Brings the stored text back onto the cleared screen. It also replaces the 7 on 0 of the
        // ruled line by the combination under test, in which the key loop then types.
        redraw_typing_area();
        run_key_loop();
    }

    static std::string digits_of(int n) {
        std::string text = Console::number_text(static_cast<float>(n));
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        return text;
    }

    void draw_chart() {
        con.locate(1, 1);
        for (int i = 0; i <= 7; ++i) {
            const int j = i + 8;
            // Name row: white name, half block, the swatch in the colour.
            con.locate({}, 1);
            con.set_colour(7);
            con.print_text(name_of(i));
            con.set_colour(i);
            // The half block leaves a dark half cell between name and swatch. It counts as a
            // swatch cell, hence the - 1.
            con.print_text(right_half_block + repeated(swatch_cells[wide_mode][i] - 1, full_block));
            con.locate({}, right_column);
            con.set_colour(7);
            con.print_text(name_of(j));
            con.set_colour(j);
            con.print_text(right_half_block + repeated(swatch_cells[wide_mode][j] - 1, full_block), true);

            // Bar row: solid blocks with the number cut out at its start.
            con.locate({}, 1);
            con.set_colour(i);
            con.print_text(repeated(name_length(i) + swatch_cells[wide_mode][i], full_block));
            // In colour 0 the number would be black on black, so it is written in 7; the other
            // numbers keep the colour of their bar.
            if (i == 0) con.set_colour(7, 0);
            con.locate({}, 1);
            con.print_text(digits_of(i));
            con.locate({}, right_column);
            con.set_colour(j, 0);
            con.print_text(repeated(name_length(j) + swatch_cells[wide_mode][j], full_block), true);
            // The line end after the bar has moved the cursor down, so the number goes one row
            // back up. Its own line end then leads to the next pair of rows.
            con.locate(con.current_row() - 1, right_column);
            con.print_text(digits_of(j), true);
        }
    }

    // Colours 8 to 15 share the rows of 0 to 7: for 9, 9 & 7 is 1, which gives row 3, beside blue.
    int foreground_marker_row() const { return (foreground & 7) * 2 + 1; }

    // Points at the first full block behind the half block: "blue" gives 4 + 2 = 6, and "gray" at
    // 40 columns 28 + 4 + 1 = 33.
    int foreground_marker_col() const {
        return foreground < 8 ? name_length(foreground) + 2 : right_column + name_length(foreground) + 1;
    }

    // When both markers fall on one colour, B moves aside: on blue, F takes columns 6 and 7 and B
    // takes 8 and 9.
    int background_marker_col() const {
        return name_length(background) + 2 + (foreground == background ? 2 : 0);
    }

    void locate_typing_cursor() { con.locate(cursor_row, cursor_col, true, 2, 5); }

    // Reads the combination and the cursor and changes neither. The combination it sets for the
    // colour bar stays in force afterwards, so later typing and row repaints use it.
    void show_attribute() {
        con.set_colour(15, 0);
        con.locate(foreground_marker_row(), foreground_marker_col());
        con.print_text(std::string(1, left_triangle) + "F");
        con.locate(background * 2 + 1, background_marker_col());
        con.print_text(std::string(1, left_triangle) + "B");

        static const char hex_digits[] = "0123456789ABCDEF";
        const int attribute = attribute_byte();
        std::string hex;
        // Zero produces no digit here, hence the fallback below. The extra zero in front and the
        // cut to the last two characters give a fixed width: 7 becomes 07, and 18h stays 18.
        for (int value = attribute; value > 0; value /= 16) hex.insert(hex.begin(), hex_digits[value % 16]);
        if (hex.empty()) hex = "0";
        hex = "0" + hex;
        con.locate(4, centre_column(3));
        con.print_text("Attr " + hex.substr(hex.size() - 2));

        con.set_colour(foreground + blink, background);
        con.locate(5, centre_column(4));
        con.print_text(full_block + repeated(7, upper_half_block) + full_block, true);
        con.locate(6, centre_column(4));
        con.print_text(left_half_block + std::string(" Color ") + right_half_block, true);
        con.locate(7, centre_column(4));
        con.print_text(full_block + repeated(7, lower_half_block) + full_block, true);

        con.locate(17, 1);
        con.print_text("The quick brown fox jumped over the lazy");
        if (wide_mode == 1) {
            con.print_text(" ");
        } else {
            con.locate(18, 1);
        }
        // The blanks carry the combination to the end of the row: 40 + 1 + 9 + 30 = 80 cells at 80
        // columns, and 9 + 30 + 1 = 40 on row 18 at 40 columns.
        con.print_text("gray dog." + repeated(30, ' '));
        if (wide_mode == 0) con.print_text(" ");

        // Repaint the cell under the typing cursor: a preview of what typing gives.
        const int under_cursor = con.screen_char(cursor_row, cursor_col);
        locate_typing_cursor();
        con.print_text(one_char(under_cursor));
        // Printing has moved the console cursor on, so it is put back for the next typed
        // character.
        locate_typing_cursor();
    }

    void next_foreground() { change_foreground(+1); }
    void previous_foreground() { change_foreground(-1); }

    void change_foreground(int step) {
        // The old marker has to go before foreground changes, since its place is computed from it.
        // Below 8 four cells are filled, because a B may stand right of the F; show_attribute then
        // draws B again at its new place.
        con.set_colour(foreground, 0);
        con.locate(foreground_marker_row(), foreground_marker_col());
        con.print_text(repeated(foreground < 8 ? 4 : 2, full_block));
        // Wraps both ways: 15 + 1 = 16 becomes 0, and -1 & 15 is 15.
        foreground = (foreground + step) & 15;
        show_attribute();
    }

    void next_background() { change_background(+1); }
    void previous_background() { change_background(-1); }

    void change_background(int step) {
        con.set_colour(background, 0);
        // Uses the old background, so it must precede the change. If F shares the swatch, B stands
        // two cells further right and F is left alone.
        con.locate(background * 2 + 1, background_marker_col());
        con.print_text(repeated(2, full_block));
        // Eight values, as bit 7 of the attribute belongs to blink.
        background = (background + step) & 7;
        show_attribute();
    }

    void switch_blink() {
        blink = 16 - blink;
        show_attribute();
        set_blink_bits();
    }

    // Sets or clears bit 7 of every attribute byte of the typing area in the
    // video memory, so each cell keeps its colours and only starts or stops blinking.
    void set_blink_bits() {
        // Attributes are the odd bytes of the two-byte cells. At 80 columns the loop runs from 18
        // * 160 + 1 = 2881 to 3999, at 40 columns from 1521 to 1999, the last cell of row 25.
        const int first = (first_typing_row - 1) * screen_width * 2 + 1;
        const int last = screen_width * 50 - 1;
        for (int offset = first; offset <= last; offset += 2) {
            const auto at = static_cast<std::uint16_t>(offset);
            const int value = con.read_memory_byte(text_segment, at);
            const int changed = blink == 16 ? (value | 0x80) : (value & 0x7F);
            con.write_memory_byte(text_segment, at, static_cast<std::uint8_t>(changed));
        }
    }

    void leave_colour_screen() {
        con.set_colour(7, 0);
        con.clear_screen();
        con.set_width(80);
    }

    // ---- the typing area and the key loop

    std::string& cursor_line() { return typing_lines[cursor_row - first_typing_row]; }

    void run_key_loop() {
        for (;;) {
            locate_typing_cursor();
            std::string key;
            while (key.empty()) key = con.read_key();

            if (key.size() == 2 && key[0] == '\0') {
                int code = static_cast<unsigned char>(key[1]);
                if (code == key_f3) next_foreground();
                if (code == key_alt_f3) previous_foreground();
                if (code == key_f4) next_background();
                if (code == key_alt_f4) previous_background();
                if (code == key_f1) {
                    clear_typing_area();
                    // F1 goes on as F2, so the test for F2 further down repaints the emptied
                    // lines. The order of these tests matters.
                    code = key_f2;
                }
                if (code == key_f5) switch_blink();
                if (code == key_f2) redraw_typing_area();
                if (code == key_ins) insert_blank();
                if (code == key_del) delete_at_cursor();
                // The && lets the cursor move just for the matching key; a step over the edge
                // beeps and is taken back. The three tests that follow work alike.
                if (code == key_up && --cursor_row < first_typing_row) {
                    con.beep();
                    cursor_row = first_typing_row;
                }
                if (code == key_down && ++cursor_row > 25) {
                    con.beep();
                    cursor_row = 25;
                }
                if (code == key_left && --cursor_col < 1) {
                    con.beep();
                    cursor_col = 1;
                }
                if (code == key_right && ++cursor_col > screen_width) {
                    con.beep();
                    cursor_col = screen_width;
                }
                if (code == key_f10) {
                    leave_colour_screen();
                    return;
                }
                if (code == key_home) set_cursor(first_typing_row, 1);
                if (code == key_end) set_cursor(25, 1);
                if (code == key_pgup) set_cursor(first_typing_row, screen_width);
                if (code == key_pgdn) set_cursor(25, screen_width);
                if (code == key_ctrl_left) word_left();
                if (code == key_ctrl_right) word_right();
                continue;
            }

            const int ch = static_cast<unsigned char>(key[0]);
            if (ch == 13) {
                cursor_col = 1;
                // Return leaves the text as it is, and from row 25 it goes back to the top of the
                // area instead of scrolling.
                if (++cursor_row > 25) cursor_row = first_typing_row;
            } else if (ch == 8) {
                delete_left();
            } else if (ch == 7 || (ch >= 9 && ch <= 12)) {
                // These would act as controls on the screen: ignored.
            } else {
                type_character(ch);
            }
        }
    }

    void set_cursor(int row, int col) {
        cursor_row = row;
        cursor_col = col;
    }

    // Overwrites the character at the cursor, where the key loop has placed the console cursor.
    // The line is updated before the cursor moves, because cursor_line depends on cursor_row.
    // After the last cell of row 25 comes the first cell of the area.
    void type_character(int ch) {
        con.print_text(one_char(ch));
        cursor_line()[static_cast<std::size_t>(cursor_col - 1)] = static_cast<char>(ch);
        if (++cursor_col > screen_width) {
            cursor_col = 1;
            if (++cursor_row > 25) cursor_row = first_typing_row;
        }
    }

    void delete_left() {
        if (cursor_col > 1) --cursor_col;
        std::string& line = cursor_line();
        const auto at = static_cast<std::size_t>(cursor_col);
        // Drops the character at the new cursor column: from column 4 of "This" the cursor goes to
        // 3 and "Ths" remains. At column 1 it stays and the character under it goes. The added
        // blank keeps the length, while hidden text moves into view from the right.
        line = line.substr(0, at - 1) + line.substr(at) + " ";
        redraw_typing_row();
    }

    void delete_at_cursor() {
        // Cancels the step back in delete_left, so the character under the cursor goes and the
        // cursor stays. At the last column the value is too high for a moment, but the line is
        // indexed after the step back.
        ++cursor_col;
        delete_left();
    }

    void insert_blank() {
        std::string& line = cursor_line();
        if (line.size() >= max_line_length) {
            // Full: make room only by dropping a trailing blank.
            if (line.back() != ' ') {
                con.beep();
                return;
            }
            line.pop_back();
        }
        // The cursor stays while the rest moves right. A line below the bound grows, so what
        // leaves the screen is kept and deleting brings it back.
        line.insert(static_cast<std::size_t>(cursor_col - 1), 1, ' ');
        redraw_typing_row();
    }

    void word_left() {
        const std::string& line = cursor_line();
        // Starts one column to the left and goes on until a blank precedes c. In "This is", column
        // 7 leads to 6, and 6 leads over the blank to 1. Within a run of blanks it moves a single
        // column.
        int c = cursor_col - 1;
        while (c > 1 && line[static_cast<std::size_t>(c - 2)] != ' ') --c;
        cursor_col = c < 1 ? 1 : c;
    }

    void word_right() {
        const std::string& line = cursor_line();
        // As an index, cursor_col is the cell right of the cursor. From column 1 of "This is" the
        // blank at index 4 gives p = 5 and column 6. Without a blank p is 0 and the cursor goes to
        // column 1. A blank in the hidden part counts too, and the cursor then stops at the last
        // column.
        const auto found = line.find(' ', static_cast<std::size_t>(cursor_col));
        const int p = found == std::string::npos ? 0 : static_cast<int>(found) + 1;
        cursor_col = p + 1 > screen_width ? screen_width : p + 1;
    }

    // Lines have at least 80 characters, so the whole row is overwritten. The colour is whatever
    // is in force, so an edited row takes on the current combination as a whole.
    void print_shown_part(int row) {
        con.locate(row, 1, false);
        con.print_text(std::string_view(typing_lines[row - first_typing_row]).substr(0, static_cast<std::size_t>(screen_width)));
    }

    void redraw_typing_row() { print_shown_part(cursor_row); }

    void redraw_typing_area() {
        con.set_colour(foreground + blink, background);
        for (int r = first_typing_row; r <= 25; ++r) print_shown_part(r);
    }

    void clear_typing_area() {
        // The fresh 80 blanks drop the hidden part as well. At 40 columns the seventh line is not
        // reached and keeps its text.
        for (int r = first_typing_row; r <= 25; ++r) typing_lines[r - first_typing_row] = std::string(80, ' ');
        set_cursor(first_typing_row, 1);
    }
};

}  // namespace

void run_tintomat(console::Console& con) {
    // Holds all state of the run; run_tester has no normal return.
    Tester tester{con};
    tester.run_tester();
}
