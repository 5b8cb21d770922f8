// Turning the video memory into what the display shows: frames of CGA
// colour numbers, screen text and snapshots.
#include "core.h"
#include "cp437.h"
#include "font8x8.h"

#include <cstring>

namespace console {

namespace {

// The four colours of the 320x200 mode as the CGA derives them from the
// mode-control and colour-select registers.
std::array<std::uint8_t, 4> medium_palette(std::uint8_t mode_control, std::uint8_t colour_select) {
    const std::uint8_t background = colour_select & 15;
    std::array<std::uint8_t, 4> p{};
    // The colour burst bit is tested first, so with it set bit 0x20 of colour_select has no
    // effect. With the values set_mode programs for this mode, 0x0A and 0x30, the second set is
    // chosen and then brightened: 0, 11, 13, 15.
    if (mode_control & 0x04) {
        p = {background, 3, 4, 7};  // colour burst off: cyan, red, white
    } else if (colour_select & 0x20) {
        p = {background, 3, 5, 7};  // cyan, magenta, white
    } else {
        p = {background, 2, 4, 6};  // green, red, brown
    }
    // The intensity bit adds 8 to colours 1 to 3; entry 0 stays the background as given, which has
    // its own intensity in bit 3.
    if (colour_select & 0x10) {
        for (int i = 1; i < 4; ++i)
            p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(p[static_cast<std::size_t>(i)] | 8);
    }
    return p;
}

// How a text cell's attribute shows: its colours and whether it is underlined.
struct CellLook {
    std::uint8_t fg, bg;
    bool underline;
};

// With blinking enabled the top attribute bit means blink, so the background has three bits left.
// 0x9E gives 14 on 1 with blinking enabled and 14 on 9 without; the caller handles the blink
// itself.
CellLook cell_look(std::uint8_t at, bool blink_enabled, bool mono) {
    CellLook look{static_cast<std::uint8_t>(at & 15),
                  static_cast<std::uint8_t>(blink_enabled ? (at >> 4) & 7 : (at >> 4) & 15), false};
    if (!mono) return look;
    // Monochrome: reverse video for background 7 with black foreground,
    // underline for foreground 1, bright for bit 3.
    const bool reverse = ((at >> 4) & 7) == 7 && (at & 7) == 0;
    const std::uint8_t bright = (at & 8) ? 15 : 7;
    // The mask leaves out bits 3 and 7, so 0x08, 0x80 and 0x88 are as blank as 0x00. This must
    // come before the last branch, which would give them a visible foreground.
    if ((at & 0x77) == 0) {
        look.fg = look.bg = 0;
    } else if (reverse) {
        look.fg = 0;
        look.bg = 7;
    } else {
        // Background bits that do not make reverse video are dropped here: 0x71 shows as
        // underlined 7 on 0, and 0x09 as underlined 15 on 0.
        look.underline = (at & 7) == 1;
        look.fg = bright;
        look.bg = 0;
    }
    return look;
}

}  // namespace

Frame Core::render(bool for_dump, bool draw_cursor) const {
    Frame f;
    f.height = 200;
    f.columns = cols;
    // The cursor's cell and scan lines are reported whatever draw_cursor and the blink phase say;
    // those decide only whether it is also drawn into the pixels.
    if (cursor_shown && row >= 1 && row <= 25 && col >= 1 && col <= cols) {
        f.cursor = {row, col, cursor_top & 7, cursor_bottom & 7};
    }
    if (mode == TEXT) {
        render_text(f, for_dump, draw_cursor);
    } else {
        render_graphics(f, for_dump, draw_cursor);
    }
    return f;
}

void Core::render_text(Frame& f, bool for_dump, bool draw_cursor) const {
    f.width = cols * 8;
    f.pixels.assign(static_cast<std::size_t>(f.width) * 200, 0);
    f.border = colour_select & 15;
    // Pixels and cells get their full size before the video test, so a frame with video disabled
    // is black and blank but can still be indexed like any other.
    f.cells.assign(static_cast<std::size_t>(cols) * 25, TextCell{32, 0, 0, false});
    if ((mode_control & 0x08) == 0) return;  // video disabled
    const bool blink_enabled = (mode_control & 0x20) != 0;
    // An even quotient of frame_count is the visible half of the blink. A dump takes blinking text
    // as visible and leaves the cursor out, so its pixels do not depend on the frame it is taken
    // at.
    const bool blink_visible = for_dump || ((frame_count / blink_toggle_frames) % 2) == 0;
    const bool cursor_visible =
        !for_dump && draw_cursor && cursor_shown && ((frame_count / cursor_toggle_frames) % 2) == 0;
    const std::uint8_t* cells = &memory[text_base()];
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < cols; ++c) {
            const std::uint8_t ch = cells[(r * cols + c) * 2];
            const std::uint8_t at = cells[(r * cols + c) * 2 + 1];
            const auto [fgc, bgc, underline] = cell_look(at, blink_enabled, options.monochrome);
            const bool hidden = blink_enabled && (at & 0x80) && !blink_visible;
            // A cell blinked off is recorded with its background as foreground too, while its
            // character code is kept.
            f.cells[static_cast<std::size_t>(r * cols + c)] = {ch, hidden ? bgc : fgc, bgc, underline};
            const auto& g = font8x8[ch];
            for (int line = 0; line < 8; ++line) {
                std::uint8_t bits = g[static_cast<std::size_t>(line)];
                if (hidden) bits = 0;
                if (underline && line == 7) bits = 0xFF;
                if (cursor_visible && r + 1 == row && c + 1 == col) {
                    const int top = cursor_top & 7, bottom = cursor_bottom & 7;
                    const bool on = (cursor_top & 0x20) == 0 &&
                                    (top <= bottom ? (line >= top && line <= bottom) : (line >= top || line <= bottom));
                    if (on) bits = 0xFF;
                }
                std::uint8_t* out = &f.pixels[static_cast<std::size_t>((r * 8 + line) * f.width + c * 8)];
                for (int b = 0; b < 8; ++b) out[b] = (bits & (0x80 >> b)) ? fgc : bgc;
            }
        }
    }
}

void Core::render_graphics(Frame& f, bool for_dump, bool draw_cursor) const {
    const bool enabled = (mode_control & 0x08) != 0;
    const std::uint8_t* vram = &memory[cga_base];
    if (mode == GRAPHICS_HIGH) {
        f.width = 640;
        // In this mode the low bits of colour_select are the foreground, not the border, so the
        // border is fixed at 0.
        f.border = 0;
        f.pixels.assign(640u * 200u, 0);
        if (!enabled) return;
        const std::uint8_t fgc = colour_select & 15;
        for (int y = 0; y < 200; ++y) {
            const std::uint8_t* line = vram + (y & 1) * 8192 + (y >> 1) * 80;
            std::uint8_t* out = &f.pixels[static_cast<std::size_t>(y) * 640];
            for (int x = 0; x < 80; ++x) {
                const std::uint8_t b = line[x];
                for (int k = 0; k < 8; ++k) out[x * 8 + k] = (b & (0x80 >> k)) ? fgc : 0;
            }
        }
    } else {
        f.width = 320;
        f.border = colour_select & 15;
        f.pixels.assign(320u * 200u, 0);
        if (!enabled) return;
        const auto pal = medium_palette(mode_control, colour_select);
        for (int y = 0; y < 200; ++y) {
            const std::uint8_t* line = vram + (y & 1) * 8192 + (y >> 1) * 80;
            std::uint8_t* out = &f.pixels[static_cast<std::size_t>(y) * 320];
            for (int x = 0; x < 80; ++x) {
                const std::uint8_t b = line[x];
                // Four pixels to a byte, the leftmost in the top two bits: 0x1B gives colours 0,
                // 1, 2, 3.
                out[x * 4 + 0] = pal[(b >> 6) & 3];
                out[x * 4 + 1] = pal[(b >> 4) & 3];
                out[x * 4 + 2] = pal[(b >> 2) & 3];
                out[x * 4 + 3] = pal[b & 3];
            }
        }
    }
    // A cursor is shown in the graphics modes too while it is switched on,
    // as an underline of the cell in the text colour.
    if (!for_dump && draw_cursor && cursor_shown && ((frame_count / cursor_toggle_frames) % 2) == 0 && row >= 1 &&
        row <= 25) {
        const std::uint8_t cc =
            mode == GRAPHICS_HIGH ? (colour_select & 15) : medium_palette(mode_control, colour_select)[3];
        const int cw = f.width / cols;
        for (int x = 0; x < cw; ++x) {
            f.pixels[static_cast<std::size_t>((row * 8 - 1) * f.width + (col - 1) * cw + x)] = cc;
        }
    }
}

std::string Core::screen_text() const {
    std::string out;
    for (int r = 1; r <= 25; ++r) {
        std::string line;
        // Length in bytes, not columns, up to the last cell that is not blank, since one character
        // may take several UTF-8 bytes. Cutting the line there drops trailing blanks without
        // splitting a character.
        std::size_t keep = 0;
        for (int c = 1; c <= cols; ++c) {
            const int code = char_in_cell(r, c);
            if (graphics() && code == 0) {
                line += utf8_encode(U'\u00B7');  // a cell that matches no glyph
                keep = line.size();
                continue;
            }
            // Codes 0 and 255 look blank like 32 and become plain spaces. In graphics modes 0 has
            // been dealt with above, where it means an unrecognised cell.
            if (code == 0 || code == 32 || code == 255) {
                line += ' ';
                continue;
            }
            line += utf8_encode(cp437_to_unicode(static_cast<std::uint8_t>(code)));
            keep = line.size();
        }
        line.resize(keep);
        out += line;
        out += '\n';
    }
    return out;
}

Snapshot Core::make_snapshot() const {
    Snapshot s;
    s.mode = mode;
    s.columns = cols;
    // Monochrome text copies 16384 - 12288 = 4096 bytes, enough for 80 * 25 * 2 = 4000; the other
    // cases copy the whole 16384.
    std::memcpy(s.video.data(), &memory[mode == TEXT ? text_base() : cga_base],
                16384 - (mode == TEXT && options.monochrome ? 12288 : 0));
    Frame f = render(true);
    s.width = f.width;
    s.height = f.height;
    s.pixels = std::move(f.pixels);
    s.text = screen_text();
    return s;
}

// Rows and columns count from 1, and -1 stands for a cell off the screen or a graphics snapshot.
// Cells are character and attribute pairs: row 2, column 3 of 80 columns is at (80 + 2) * 2 = 164.
int Snapshot::char_at(int r, int c) const {
    if (mode != TEXT || r < 1 || r > 25 || c < 1 || c > columns) return -1;
    return video[static_cast<std::size_t>(((r - 1) * columns + (c - 1)) * 2)];
}

int Snapshot::attr_at(int r, int c) const {
    if (mode != TEXT || r < 1 || r > 25 || c < 1 || c > columns) return -1;
    return video[static_cast<std::size_t>(((r - 1) * columns + (c - 1)) * 2 + 1)];
}

// Unlike char_at, coordinates count from 0. The result is a colour number, or -1 outside the
// picture.
int Snapshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return pixels[static_cast<std::size_t>(y * width + x)];
}

// Skips r - 1 line ends in the text of screen_text, so the row comes without its trailing blanks.
// A row past the end gives an empty string; an r below 1 gives the first row.
std::string Snapshot::row(int r) const {
    std::size_t start = 0;
    for (int i = 1; i < r; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace console
