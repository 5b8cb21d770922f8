// The colour screen: the chart of the 16 colours, the markers, the attribute
// byte, the colour bar and the sample sentence in the combination under
// test, and the keys that change that combination.
#include "tintomat.h"

#include <string>

namespace {

using console::Console;

// Code page 437 characters of the drawing.
constexpr char left_triangle = '\x11';
constexpr char horizontal_line = '\xC4';
constexpr char full_block = '\xDB';
constexpr char lower_half_block = '\xDC';
constexpr char left_half_block = '\xDD';
constexpr char right_half_block = '\xDE';
constexpr char upper_half_block = '\xDF';

std::string repeated(int n, char c) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), c); }

std::string digits_of(int n) {
    std::string text = Console::number_text(static_cast<float>(n));
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return text;
}

}  // namespace

namespace tintomat {

int attribute_byte(int foreground, int background, int blink) { return foreground + 16 * background + 8 * blink; }

std::string attribute_hex(int attribute) {
    static const char hex_digits[] = "0123456789ABCDEF";
    std::string hex;
    for (int value = attribute; value > 0; value /= 16) hex.insert(hex.begin(), hex_digits[value % 16]);
    if (hex.empty()) hex = "0";
    hex = "0" + hex;
    return hex.substr(hex.size() - 2);
}

}  // namespace tintomat

void Tintomat::enter_colour_screen() {
    right_column = screen_width - (13 + 15 * wide_mode) + 1;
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
    cursor_row = first_typing_row;
    cursor_col = 1;
    show_attribute();
    con.set_colour(7, 0);
    con.locate(first_typing_row - 1, 1);
    con.print_text(repeated(screen_width, horizontal_line));
    redraw_typing_area();
    run_key_loop();
}

void Tintomat::draw_chart() {
    con.locate(1, 1);
    for (int i = 0; i <= 7; ++i) {
        const int j = i + 8;
        // Name row: white name, half block, the swatch in the colour.
        con.locate({}, 1);
        con.set_colour(7);
        con.print_text(name_of(i));
        con.set_colour(i);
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
        if (i == 0) con.set_colour(7, 0);
        con.locate({}, 1);
        con.print_text(digits_of(i));
        con.locate({}, right_column);
        con.set_colour(j, 0);
        con.print_text(repeated(name_length(j) + swatch_cells[wide_mode][j], full_block), true);
        con.locate(con.current_row() - 1, right_column);
        con.print_text(digits_of(j), true);
    }
}

int Tintomat::foreground_marker_row() const { return (foreground & 7) * 2 + 1; }

int Tintomat::foreground_marker_col() const {
    return foreground < 8 ? name_length(foreground) + 2 : right_column + name_length(foreground) + 1;
}

int Tintomat::background_marker_col() const { return name_length(background) + 2 + (foreground == background ? 2 : 0); }

void Tintomat::show_attribute() {
    con.set_colour(15, 0);
    con.locate(foreground_marker_row(), foreground_marker_col());
    con.print_text(std::string(1, left_triangle) + "F");
    con.locate(background * 2 + 1, background_marker_col());
    con.print_text(std::string(1, left_triangle) + "B");

    con.locate(4, centre_column(3));
    con.print_text("Attr " + tintomat::attribute_hex(tintomat::attribute_byte(foreground, background, blink)));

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
    con.print_text("gray dog." + repeated(30, ' '));
    if (wide_mode == 0) con.print_text(" ");

    // Repaint the cell under the typing cursor: a preview of what typing gives.
    const int under_cursor = con.screen_char(cursor_row, cursor_col);
    locate_typing_cursor();
    con.print_text(std::string(1, static_cast<char>(under_cursor)));
    locate_typing_cursor();
}

void Tintomat::next_foreground() { change_foreground(+1); }
void Tintomat::previous_foreground() { change_foreground(-1); }

void Tintomat::change_foreground(int step) {
    con.set_colour(foreground, 0);
    con.locate(foreground_marker_row(), foreground_marker_col());
    con.print_text(repeated(foreground < 8 ? 4 : 2, full_block));
    foreground = (foreground + step) & 15;
    show_attribute();
}

void Tintomat::next_background() { change_background(+1); }
void Tintomat::previous_background() { change_background(-1); }

void Tintomat::change_background(int step) {
    con.set_colour(background, 0);
    con.locate(background * 2 + 1, background_marker_col());
    con.print_text(repeated(2, full_block));
    background = (background + step) & 7;
    show_attribute();
}

void Tintomat::switch_blink() {
    blink = 16 - blink;
    show_attribute();
    set_blink_bits();
}

// Sets or clears bit 7 of every attribute byte of the typing area in the
// video memory, so each cell keeps its colours and only starts or stops blinking.
void Tintomat::set_blink_bits() {
    const int first = (first_typing_row - 1) * screen_width * 2 + 1;
    const int last = screen_width * 50 - 1;
    for (int offset = first; offset <= last; offset += 2) {
        const auto at = static_cast<std::uint16_t>(offset);
        const int value = con.read_memory_byte(text_segment, at);
        const int changed = blink == 16 ? (value | 0x80) : (value & 0x7F);
        con.write_memory_byte(text_segment, at, static_cast<std::uint8_t>(changed));
    }
}

void Tintomat::leave_colour_screen() {
    con.set_colour(7, 0);
    con.clear_screen();
    con.set_width(80);
}
