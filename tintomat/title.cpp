// Start-up, the title screen with its boxes, the instructions-or-quit
// question, the two instruction pages and the width question.
#include "tintomat.h"

#include <console_keys>

namespace tintomat {

// The sum of the comparisons that hold is the side's number. For height 8 and width 40, piece 40
// gives 1, 41 gives 2, 49 gives 3 and 89 gives 4; a corner piece counts with the side it ends.
int box_side(int i, int height, int width) {
    return (i > 0) + (i > width) + (i > height + width) + (i > height + 2 * width);
}

}  // namespace tintomat

void run_tintomat(console::Console& con) {
    Tintomat tester{con};
    tester.run_tester();
}

void Tintomat::run_tester() {
    choose_text_segment();
    con.clear_screen();
    con.set_width(80);
    background = 0;
    foreground = 7;
    blink = 0;
    fill_colour_tables();
    fill_typing_lines();
    // Colours and typing lines are set once, ahead of the loop, so both outlive a return to the
    // title through F10.
    for (;;) {
        tester_title_screen();
        if (ask_instructions()) show_instructions();
        ask_display_width();
        enter_colour_screen();
    }
}

void Tintomat::choose_text_segment() {
    // Bits 4 and 5 of this BIOS equipment byte hold the initial video mode: 30h gives 3,
    // monochrome, and 20h gives 2, which takes the colour segment.
    const int initial_video_mode = (con.read_memory_byte(0, 0x410) / 16) & 3;
    text_segment = initial_video_mode == 3 ? 0xB000 : 0xB800;
}

void Tintomat::fill_colour_tables() {
    std::size_t read_position = 0;
    for (int set = 0; set < 2; ++set) {
        for (int colour = 0; colour < 16; ++colour) {
            // The position runs on through both sets, so colour 0 of the second set reads entry
            // 16.
            colour_names[set][colour] = std::string(tintomat::colour_name_list[read_position++]);
            // Name and swatch share a fixed width, one cell less for colours 0 to 7: "black" gets
            // 13 - 5 - 1 = 7 cells, "light magenta" 28 - 13 = 15. A longer name must still leave a
            // positive count.
            swatch_cells[set][colour] =
                13 + 15 * set - static_cast<int>(colour_names[set][colour].size()) - (colour < 8 ? 1 : 0);
        }
    }
}

void Tintomat::fill_typing_lines() {
    for (auto& line : typing_lines) line = std::string(80, ' ');
    // The count 25 is the text's exact length, which keeps the line at 80 characters; the typing
    // code indexes it by screen column.
    typing_lines[0].replace(0, 25, "This is your typing area.");
}

void Tintomat::tester_title_screen() {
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
    con.locate(8, 27);
    // The title comes after the innermost box because the left wall's blank clears column 27. Its
    // 27 characters fill columns 27 to 53, up to the wall at 54, and its 15 non-blank ones take
    // colours 1 to 15.
    int colour = 1;
    for (char c : tintomat::title_text) {
        con.set_colour(colour);
        con.print_text(std::string(1, c));
        if (static_cast<unsigned char>(c) > 32) ++colour;
    }
}

// The outline runs clockwise from the cell right of the top-left corner
// and closes with that corner.
void Tintomat::draw_box(int top, int left, int h, int w) {
    using namespace tintomat;
    for (int i = 1; i <= 2 * h + 2 * w; ++i) {
        // Corners are picked out before box_side is asked, since it would count them as plain
        // wall. With h = 8 and w = 40 they are pieces 40, 48, 88 and 96.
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
                    // The bottom edge is drawn leftwards, so the column falls as i grows: in the 8
                    // by 40 box at column 20, piece 49 lands on column 59 and piece 87 on 21.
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

bool Tintomat::ask_instructions() {
    for (;;) {
        // The title leaves colour 16 set, in which the question could not be read.
        con.set_colour(15);
        con.locate(23, 15);
        con.print_text("Do you want to see the instructions or quit? (Y/N/Q)");
        const std::string key = con.wait_key();
        // Each answer owns two places in the string, so "n" at 3 means no. Any other key, Enter
        // and function keys included, asks again.
        const auto position = std::string_view("YyNnQq").find(key.at(0));
        if (position == std::string_view::npos) continue;
        if (position < 2) return true;
        if (position < 4) return false;
        leave_tester();
    }
}

void Tintomat::show_instructions() {
    con.clear_screen();
    con.locate(1, 34);
    con.print_text("Hueglimmero", true);
    con.locate(3);
    const auto& page_1 = tintomat::instruction_page_1;
    for (std::size_t i = 0; i < page_1.size(); ++i) con.print_text(page_1[i], i + 1 < page_1.size());
    if (con.wait_key() == console::keys::character(console::keys::enter)) return;

    con.clear_screen();
    con.print_text("", true);
    con.print_text("", true);
    for (auto text : tintomat::instruction_page_2) con.print_text(text, true);
    con.locate(21);
}

void Tintomat::ask_display_width() {
    for (;;) {
        // No row is given, so the question goes on the row where the previous step left the
        // cursor. Its leading blanks and its 67 characters cover the prompt that may stand there.
        con.locate({}, 1, true);
        con.print_text("          Enter display width to use (40/80/Any function key exits)");
        const std::string key = con.wait_key();
        // Every key whose string starts with a zero character leaves here, the arrow keys as well
        // as the function keys.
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

// ask_instructions has no return value after this call, so it relies on control not coming back.
void Tintomat::leave_tester() { con.chain_program("return"); }
