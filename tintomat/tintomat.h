// tintomat: the colour tester.
//
// A title screen with four nested boxes, an instructions-or-quit question,
// two instruction pages and a width question, then the colour screen: the 16
// text colours with names, swatches and numbers, the combination under test
// (attribute byte, colour bar, sample sentence) and a typing area to try it
// on. F10 leads back to the title; the program leaves only by starting
// "return".
#pragma once

#include <console>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tintomat {

// The embedded colour names, read in order at start-up: the 40-column set
// (colours 0-15), then the 80-column set.
extern const std::array<std::string_view, 32> colour_name_list;

// Instruction page 1, rows 3 to 23 (the last row is printed without a line break).
extern const std::array<std::string_view, 21> instruction_page_1;

// Instruction page 2, the ten texts printed from row 3; the sixth runs on
// into the next screen row.
extern const std::array<std::string_view, 10> instruction_page_2;

// The longest a typing line may grow under Ins. At this length Ins drops a
// trailing blank to make room, and beeps without changing the line when the
// last character is not a blank, so no typed character is ever lost.
inline constexpr std::size_t max_line_length = 255;

// The title, printed inside the innermost box one character at a time.
inline constexpr std::string_view title_text = "    !! HUEGLIMMERO !!      ";

// Box pieces in code page 437; the right-hand pieces and the vertical line
// carry a blank that clears the cell beside them.
inline constexpr std::string_view box_horizontal = "\xC4";
inline constexpr std::string_view box_top_left = "\xDA";
inline constexpr std::string_view box_bottom_left = "\xC0";
inline constexpr std::string_view box_top_right = "\xBF ";
inline constexpr std::string_view box_bottom_right = "\xD9 ";
inline constexpr std::string_view box_vertical = "\xB3 ";

// Which side (1 top, 2 right, 3 bottom, 4 left) outline piece i of a box of
// the given height and width belongs to.
int box_side(int i, int height, int width);

// The attribute byte of a combination: foreground + 16 x background, plus
// 128 when blink is 16.
int attribute_byte(int foreground, int background, int blink);

// An attribute byte as the colour screen shows it: two hexadecimal digits.
std::string attribute_hex(int attribute);

// Where Ctrl-Left goes from column col of a typing line.
int word_left_column(std::string_view line, int col);

// Where Ctrl-Right goes from column col: the column after the next blank
// (searched in the hidden part of the line too), 1 when there is none, at
// most screen_width.
int word_right_column(std::string_view line, int col, int screen_width);

// Backspace's edit: the character at col goes, the rest moves left and a
// blank is added at the end, so the length stays.
void remove_character(std::string& line, int col);

// Ins's edit: a blank at col, the line one longer, up to max_line_length.
// False, with the line unchanged, when it is full and ends in a non-blank.
bool insert_blank_at(std::string& line, int col);

}  // namespace tintomat

// The tester's program-wide variables and its subroutines.
struct Tintomat {
    console::Console& con;

    // Where the text video memory lies (B000h monochrome, B800h colour).
    std::uint16_t text_segment = 0xB800;
    int wide_mode = 1;  // 0: 40 columns, 1: 80 columns
    int screen_width = 80;

    // The combination under test.
    int foreground = 7;
    int background = 0;
    int blink = 0;  // 0 or 16

    std::string colour_names[2][16] = {};  // by wide_mode and colour
    int swatch_cells[2][16] = {};
    std::string typing_lines[8] = {};

    // The colour screen's layout for the chosen width.
    int right_column = 53;
    int first_typing_row = 19;

    // The typing cursor.
    int cursor_row = 19;
    int cursor_col = 1;

    // Start-up, then the title cycle for ever; leaves only by leave_tester.
    void run_tester();

    // Start-up, title, questions and instructions
    void choose_text_segment();
    void fill_colour_tables();
    void fill_typing_lines();
    void tester_title_screen();
    void draw_box(int top, int left, int h, int w);
    bool ask_instructions();  // true: show the instructions
    void show_instructions();
    void ask_display_width();
    [[noreturn]] void leave_tester();

    // Colour screen and the combination under test
    void enter_colour_screen();  // returns after F10
    void draw_chart();
    void show_attribute();
    void next_foreground();
    void previous_foreground();
    void next_background();
    void previous_background();
    void switch_blink();
    void set_blink_bits();
    void leave_colour_screen();

    // Typing area and key loop
    void run_key_loop();  // returns after F10
    void type_character(int ch);
    void delete_left();
    void delete_at_cursor();
    void insert_blank();
    void word_left();
    void word_right();
    void redraw_typing_row();
    void redraw_typing_area();
    void clear_typing_area();

    // Shared steps
    int centre_column(int k) const { return screen_width / 2 - k; }
    const std::string& name_of(int colour) const { return colour_names[wide_mode][colour]; }
    int name_length(int colour) const { return static_cast<int>(name_of(colour).size()); }
    int foreground_marker_row() const;
    int foreground_marker_col() const;
    int background_marker_col() const;
    void change_foreground(int step);
    void change_background(int step);
    void locate_typing_cursor();
    void set_cursor(int row, int col);
    std::string& cursor_line();
    void print_shown_part(int row);
};

// The program: runs until it chains to "return".
void run_tintomat(console::Console& con);
