// Text output: modes, cursor, colours and the print rules.
#include "core.h"
#include "font8x8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace console {

// Foregrounds 16 to 31 are colours 0 to 15 with blinking: bit 4 moves to the attribute's top bit.
// Foreground 20 on background 1 gives 0x94.
std::uint8_t Core::attribute() const {
    return static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4) | ((fg & 16) ? 0x80 : 0));
}

// A mode change starts in 7 on 0; a width change keeps the colours and border.
void Core::set_mode(ScreenMode m, int columns, bool keep_colours) {
    // Taken before the switch below overwrites colour_select, and put back after it for a width
    // change.
    const std::uint8_t border = colour_select & 15;
    mode = m;
    // The columns argument counts only for text; each graphics mode has its own width. The text
    // width is remembered for set_screen_mode.
    cols = m == GRAPHICS_MEDIUM ? 40 : (m == GRAPHICS_HIGH ? 80 : columns);
    if (m == TEXT) text_width_memory = cols;
    if (!keep_colours) {
        fg = 7;
        bg = 0;
    }
    // The register values the BIOS programs for each mode.
    switch (m) {
        case TEXT:
            mode_control = cols == 80 ? 0x29 : 0x28;
            colour_select = 0x30;
            memory[bios_video_mode] = options.monochrome ? 7 : (cols == 80 ? 3 : 1);
            break;
        case GRAPHICS_MEDIUM:
            mode_control = 0x0A;
            colour_select = 0x30;
            memory[bios_video_mode] = 4;
            break;
        case GRAPHICS_HIGH:
            mode_control = 0x1E;
            colour_select = 0x3F;
            memory[bios_video_mode] = 6;
            break;
    }
    // Restricted to text, because in the graphics modes these four bits are drawn as the
    // background or the foreground colour.
    if (keep_colours && m == TEXT) colour_select = static_cast<std::uint8_t>((colour_select & 0xF0) | border);
    memory[bios_columns] = static_cast<std::uint8_t>(cols);
    // Must come last: clear picks the memory layout from mode, the number of cells from cols and
    // the blank attribute from the colours set above.
    clear();
}

void Core::clear() {
    charge(Op::clear);
    if (graphics()) {
        std::memset(&memory[cga_base], 0, 16384);
    } else {
        // Blank cells take the current colours without the blink bit: attribute 0x94 fills with
        // 0x14. scroll_up does the same for its new row.
        const std::uint8_t a = attribute() & 0x7F;
        std::uint8_t* p = &memory[text_base()];
        for (int i = 0; i < cols * 25; ++i) {
            p[2 * i] = 32;
            p[2 * i + 1] = a;
        }
    }
    row = 1;
    col = 1;
    wrap_pending = false;
}

// Row and column count from 1 and are not checked here. The cursor is left alone; print_byte moves
// it.
void Core::put_glyph(int r, int c, std::uint8_t ch) {
    if (!graphics()) {
        std::uint8_t* p = cell(r, c);
        p[0] = ch;
        p[1] = attribute();
        charge(Op::text_char);
        return;
    }
    // Graphics modes: the glyph in the mode's text colour, the rest of the
    // cell in colour 0, as the BIOS writes characters.
    const auto& g = font8x8[ch];
    for (int line = 0; line < 8; ++line) {
        const int y = (r - 1) * 8 + line;
        const std::uint32_t base = cga_base + static_cast<std::uint32_t>((y & 1) * 8192 + (y >> 1) * 80);
        const std::uint8_t bits = g[static_cast<std::size_t>(line)];
        if (mode == GRAPHICS_HIGH) {
            memory[base + static_cast<std::uint32_t>(c - 1)] = bits;
        } else {
            // Each font bit becomes two bits of colour 3.
            std::uint16_t wide = 0;
            // Font bit 7 lands in bits 15 and 14, bit 6 in 13 and 12, and so on: 0xA0 becomes
            // 0xCC00. The high byte is stored first because it holds the left four pixels.
            for (int b = 0; b < 8; ++b) {
                if (bits & (0x80 >> b)) wide = static_cast<std::uint16_t>(wide | (3u << (14 - 2 * b)));
            }
            memory[base + static_cast<std::uint32_t>((c - 1) * 2)] = static_cast<std::uint8_t>(wide >> 8);
            memory[base + static_cast<std::uint32_t>((c - 1) * 2 + 1)] = static_cast<std::uint8_t>(wide & 0xFF);
        }
    }
    charge(Op::graphics_char);
}

void Core::scroll_up() {
    // Rows 1-24 move up one row; row 24 is blanked; row 25 stays.
    if (graphics()) {
        // Going down the screen reads each line before it is overwritten. A shift of 8 keeps even
        // lines even, so every copy stays in its own half of the video memory. The 184 lines are
        // rows 1 to 23.
        for (int y = 0; y < 184; ++y) {
            const int src = y + 8;
            std::memmove(&memory[cga_base + static_cast<std::uint32_t>((y & 1) * 8192 + (y >> 1) * 80)],
                         &memory[cga_base + static_cast<std::uint32_t>((src & 1) * 8192 + (src >> 1) * 80)], 80);
        }
        for (int y = 184; y < 192; ++y) {
            std::memset(&memory[cga_base + static_cast<std::uint32_t>((y & 1) * 8192 + (y >> 1) * 80)], 0, 80);
        }
    } else {
        std::uint8_t* p = &memory[text_base()];
        const std::size_t rowbytes = static_cast<std::size_t>(cols) * 2;
        // Source and destination overlap by 22 rows, hence memmove.
        std::memmove(p, p + rowbytes, rowbytes * 23);
        const std::uint8_t a = attribute() & 0x7F;
        for (int i = 0; i < cols; ++i) {
            p[rowbytes * 23 + 2 * static_cast<std::size_t>(i)] = 32;
            p[rowbytes * 23 + 2 * static_cast<std::size_t>(i) + 1] = a;
        }
    }
    charge(Op::clear);
}

void Core::line_end() {
    wrap_pending = false;
    col = 1;
    // On row 24 the text moves instead of the cursor, which stays on row 24, now blank.
    if (row < 24) {
        ++row;
    } else if (row == 24) {
        scroll_up();
    }
    // Row 25 never scrolls: the cursor stays on it, at column 1.
}

void Core::print_byte(std::uint8_t ch) {
    switch (ch) {
        case 7: {
            trace("beep");
            backend.speaker(now, 800.0f);
            advance(250.0);
            backend.speaker(now, 0.0f);
            return;
        }
        case 9: {  // tab: blanks up to the next tab stop (columns 9, 17, ...)
            // At least one blank is printed, so a tab at column 1 goes to column 9. Filling the
            // last column sets wrap_pending and ends the tab; without that test the blanks would
            // run on into the next row.
            do {
                print_byte(' ');
            } while (!wrap_pending && (col - 1) % 8 != 0);
            return;
        }
        // Either code ends the line by itself, so the pair 13, 10 moves down two rows.
        case 10:
        case 13: line_end(); return;
        case 11:
            row = 1;
            col = 1;
            wrap_pending = false;
            return;
        case 12: clear(); return;
        default: break;
    }
    // The wrap is put off until another character needs the room. Eighty characters on row 5 leave
    // the cursor at column 80; a line end then goes to row 6, not 7, and a full row 24 does not
    // scroll until more is printed.
    if (wrap_pending) line_end();
    put_glyph(row, col, ch);
    if (col >= cols) {
        wrap_pending = true;
    } else {
        ++col;
    }
}

// ---------------------------------------------------------------- Console

void Console::set_screen_mode(ScreenMode m) {
    Core& c = *core_;
    // Leaving a graphics mode for text keeps that mode's width; from text to text the remembered
    // width is used.
    int width = c.text_width_memory;
    if (m == TEXT && c.mode == GRAPHICS_MEDIUM) width = 40;
    if (m == TEXT && c.mode == GRAPHICS_HIGH) width = 80;
    c.set_mode(m, width);
}

void Console::set_width(int columns) {
    Core& c = *core_;
    if (columns != 40 && columns != 80) return;
    // In graphics a width change is a mode change, 40 for medium and 80 for high. Each path goes
    // through set_mode, so the screen is cleared and the cursor homed even when the width is the
    // same; other widths do nothing.
    if (c.mode == TEXT) {
        c.set_mode(TEXT, columns, true);
    } else if (columns == 40) {
        c.set_mode(GRAPHICS_MEDIUM, 40, true);
    } else {
        c.set_mode(GRAPHICS_HIGH, 80, true);
    }
}

void Console::clear_screen() { core_->clear(); }

void Console::locate(std::optional<int> row, std::optional<int> col, std::optional<bool> shown, std::optional<int> top,
                     std::optional<int> bottom) {
    Core& c = *core_;
    if (row) c.row = std::clamp(*row, 1, 25);
    if (col) c.col = std::clamp(*col, 1, c.cols);
    if (c.col > c.cols) c.col = c.cols;
    // Drops a wrap still owed from a full row, so the next character is printed at the cursor and
    // not on the following row. This happens even when no position is given.
    c.wrap_pending = false;
    if (shown) c.cursor_shown = *shown;
    if (top) c.cursor_top = std::clamp(*top, 0, 31);
    if (bottom) c.cursor_bottom = std::clamp(*bottom, 0, 31);
}

void Console::set_colour(std::optional<int> fg, std::optional<int> bg, std::optional<int> border) {
    Core& c = *core_;
    // Kept as 0 to 31, bit 4 being blink. Cells already on the screen keep their attributes; a new
    // border value shows at the next render.
    if (fg) c.fg = *fg & 31;
    if (bg) c.bg = *bg & 7;
    if (border) c.colour_select = static_cast<std::uint8_t>((c.colour_select & 0xF0) | (*border & 15));
}

void Console::print_text(std::string_view text, bool end_line) {
    Core& c = *core_;
    for (char ch : text) c.print_byte(static_cast<std::uint8_t>(ch));
    if (end_line) c.line_end();
}

void Console::print_number(float x, bool end_line) { print_text(number_text(x) + " ", end_line); }

// Numbers as BASIC prints single precision values: a blank or "-", then at
// most 7 significant digits, no leading zero before the point, and the
// exponent form (1E+07, 1.5E-08) when the fixed form would need more than
// 7 digit positions.
std::string Console::number_text(float x) {
    if (std::isnan(x)) return " NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : " Inf";
    const char sign[2] = {x < 0 ? '-' : ' ', '\0'};
    const double v = std::fabs(static_cast<double>(x));
    if (v == 0) return " 0";
    char buf[40];
    // Fixed layout: digit at 0, point at 1, six digits from 2, the e at 8 and the signed exponent
    // from 9. The code below picks the parts out by these positions.
    std::snprintf(buf, sizeof buf, "%.6e", v);  // d.dddddde±XX: 7 significant digits
    std::string mant;
    mant += buf[0];
    mant.append(buf + 2, 6);
    int exp10 = std::atoi(buf + 9);
    while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
    const int n = static_cast<int>(mant.size());
    const int point = exp10 + 1;  // digits before the decimal point
    int fixed_digits;
    // Counts the digits after trailing zeros are cut, including the zeros the fixed form must add.
    // 0.015 has digits 15 and point -1, so 3 positions and .015; 1.5E-08 would need 9 and 1E+07
    // needs 8, so both take the exponent form.
    if (point >= n) {
        fixed_digits = point;
    } else if (point <= 0) {
        fixed_digits = -point + n;
    } else {
        fixed_digits = n;
    }
    std::string out;
    if (fixed_digits <= 7) {
        if (point >= n) {
            out = mant + std::string(static_cast<std::size_t>(point - n), '0');
        } else if (point <= 0) {
            out = "." + std::string(static_cast<std::size_t>(-point), '0') + mant;
        } else {
            out = mant.substr(0, static_cast<std::size_t>(point)) + "." + mant.substr(static_cast<std::size_t>(point));
        }
    } else {
        out = mant.substr(0, 1);
        if (n > 1) out += "." + mant.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += e;
    }
    out.insert(out.begin(), sign[0]);
    return out;
}

// Gives 0 for a position off the screen, where Snapshot::char_at gives -1.
int Console::screen_char(int row, int col) const {
    const Core& c = *core_;
    if (row < 1 || row > 25 || col < 1 || col > c.cols) return 0;
    return c.char_in_cell(row, col);
}

int Console::current_row() const { return core_->row; }
int Console::current_col() const { return core_->col; }

}  // namespace console
