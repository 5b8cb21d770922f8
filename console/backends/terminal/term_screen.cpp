#include "term_screen.h"

#include "cp437.h"
#include "screen_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <optional>

namespace console::term {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

char32_t shown_char(std::uint8_t code) {
    if (code == 0 || code == 32 || code == 255) return U' ';
    return cp437_to_unicode(code);
}

constexpr char32_t upper_half = U'\u2580';  // ▀

// Bytes a cursor move costs about; shorter gaps of unchanged cells are
// written over instead.
constexpr int bridge_gap = 4;

void compose_text(const Frame& f, const Layout& l, Grid& g) {
    const int cols = f.columns;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < cols; ++c) {
            const TextCell& t = f.cells[static_cast<std::size_t>(r * cols + c)];
            Cell cell{shown_char(t.ch), t.fg, t.bg, t.underline};
            if (t.fg == t.bg && !t.underline) cell = {U' ', t.fg, t.bg, false};
            const int x = l.x + c * l.cell_w, y = l.y + r;
            g.at(x, y) = cell;
            for (int k = 1; k < l.cell_w; ++k) g.at(x + k, y) = {U' ', t.fg, t.bg, false};
        }
    }
}

// The pixels of colour `colour` just outside the w x h pixels from (x, y),
// as far as a line that reaches the edge goes on: those lit, and beyond
// a line one pixel wide that ends at the edge (it fills the cell to the
// edge), or one at most two wide that reaches the picture's edge. A line
// along the edge goes on nowhere.
Outside outside(const std::vector<std::uint8_t>& px, int width, int x, int y, int w, int h, std::uint8_t colour) {
    const int height = static_cast<int>(px.size()) / width;
    auto in = [&](int px_x, int px_y) {
        return px_x >= 0 && px_y >= 0 && px_x < width && px_y < height &&
               px[static_cast<std::size_t>(px_y * width + px_x)] == colour;
    };
    // Beyond the edge pixel (ex, ey), outwards (dx, dy).
    auto beyond = [&](int ex, int ey, int dx, int dy) {
        const int bx = ex + dx, by = ey + dy;
        const int ax = dy, ay = dx;  // along the edge
        if (!in(ex, ey)) return false;
        if (bx >= 0 && by >= 0 && bx < width && by < height) {
            if (in(bx, by)) {
                // A line at least four pixels long through the edge: shorter
                // strokes (a dithered area's edge) are no line.
                int length = 0;
                for (int k = 1; k <= 4 && in(ex + k * dx, ey + k * dy); ++k) ++length;
                for (int k = 0; k <= 4 && in(ex - k * dx, ey - k * dy); ++k) ++length;
                return length >= 4;
            }
            return in(ex - dx, ey - dy) && !in(ex - ax, ey - ay) && !in(ex + ax, ey + ay);
        }
        return !(in(ex - ax, ey - ay) && in(ex + ax, ey + ay)) && !in(ex - 2 * ax, ey - 2 * ay) &&
               !in(ex + 2 * ax, ey + 2 * ay);
    };
    Outside o;
    for (int i = 0; i < w; ++i) {
        o.above |= static_cast<std::uint8_t>(beyond(x + i, y, 0, -1) << i);
        o.below |= static_cast<std::uint8_t>(beyond(x + i, y + h - 1, 0, 1) << i);
    }
    for (int i = 0; i < h; ++i) {
        o.left |= static_cast<std::uint8_t>(beyond(x, y + i, -1, 0) << i);
        o.right |= static_cast<std::uint8_t>(beyond(x + w - 1, y + i, 1, 0) << i);
    }
    return o;
}

// One 8x8 cell of a graphics frame in terminal cells, each showing the
// pixels it covers. The cell's background is its commonest colour (the
// border colour on a tie); a terminal cell with pixels of one other colour
// shows them as lines (box drawing) where they are thin axis-aligned lines,
// else as blocks, a part of the cell lit where it holds even one pixel (a
// thin line shows in every cell it crosses). With pixels of several
// colours the cell shows its top and bottom halves each in the colour it
// holds other than the background: of several, the one the frame holds
// least of, so a small thing (a player, a marker) shows over the walls or
// the text beside it and each of its moves shows.
// frame_count: how many pixels of each colour the frame holds.
void compose_blocks(const std::vector<std::uint8_t>& px, int width, int border, const std::array<int, 16>& frame_count,
                    const Layout& l, Glyphs glyphs, int r, int c, Grid& g) {
    std::array<int, 16> count{};
    for (int y = 0; y < 8; ++y) {
        const std::uint8_t* row = &px[static_cast<std::size_t>((r * 8 + y) * width + c * 8)];
        for (int x = 0; x < 8; ++x) ++count[row[x]];
    }
    int bg = border;
    for (int i = 0; i < 16; ++i) {
        if (count[static_cast<std::size_t>(i)] > count[static_cast<std::size_t>(bg)]) bg = i;
    }
    const int x0 = l.x + c * l.cell_w, y0 = l.y + r * l.cell_h;
    const auto b = static_cast<std::uint8_t>(bg);
    if (count[static_cast<std::size_t>(bg)] == 64) {
        for (int ty = 0; ty < l.cell_h; ++ty) {
            for (int tx = 0; tx < l.cell_w; ++tx) g.at(x0 + tx, y0 + ty) = {U' ', b, b, false};
        }
        return;
    }
    const int rw = 8 / l.cell_w, rh = 8 / l.cell_h;
    auto area_colour = [&](int ax, int ay, int aw, int ah) {
        std::array<int, 16> n{};
        for (int y = ay; y < ay + ah; ++y) {
            const std::uint8_t* row = &px[static_cast<std::size_t>((r * 8 + y) * width + c * 8)];
            for (int x = ax; x < ax + aw; ++x) ++n[row[x]];
        }
        int best = -1;
        for (int i = 0; i < 16; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (i == bg || n[k] == 0) continue;
            const auto bk = static_cast<std::size_t>(best);
            if (best < 0 || frame_count[k] < frame_count[bk] || (frame_count[k] == frame_count[bk] && n[k] > n[bk]))
                best = i;
        }
        return best;
    };
    for (int ty = 0; ty < l.cell_h; ++ty) {
        for (int tx = 0; tx < l.cell_w; ++tx) {
            // The terminal cell's pixels: the colours other than the background.
            const int rx = c * 8 + tx * rw, ry = r * 8 + ty * rh;
            Shape shape{rw, rh, {}};
            int other = -1;
            bool several = false;
            for (int y = 0; y < rh; ++y) {
                const std::uint8_t* row = &px[static_cast<std::size_t>((ry + y) * width + rx)];
                for (int x = 0; x < rw; ++x) {
                    if (row[x] == bg) continue;
                    several = several || (other >= 0 && row[x] != other);
                    other = row[x];
                    shape.rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(1u << x);
                }
            }
            Cell& out = g.at(x0 + tx, y0 + ty);
            if (other < 0) {
                out = {U' ', b, b, false};
            } else if (!several) {
                const auto fg = static_cast<std::uint8_t>(other);
                // Lines are two bands at most two pixels thick: more pixels are no line.
                int lit = 0;
                for (int y = 0; y < rh; ++y) lit += std::popcount(shape.rows[static_cast<std::size_t>(y)]);
                const char32_t line =
                    lit <= 2 * (rw + rh) ? line_glyph(shape, outside(px, width, rx, ry, rw, rh, fg), glyphs) : 0;
                const char32_t ch = line != 0 ? line : block_glyph(shape, glyphs);
                // Every quarter lit: the cell in the drawing's colour, as a
                // ground (a full block's glyph leaves seams in some fonts).
                out = ch == U'\u2588' ? Cell{U' ', fg, fg, false} : Cell{ch, fg, b, false};
            } else {
                const int top = area_colour(tx * rw, ty * rh, rw, rh / 2);
                const int bottom = area_colour(tx * rw, ty * rh + rh / 2, rw, rh - rh / 2);
                const auto t = static_cast<std::uint8_t>(top >= 0 ? top : bg);
                const auto u = static_cast<std::uint8_t>(bottom >= 0 ? bottom : bg);
                out = t == u ? Cell{U' ', t, t, false} : Cell{upper_half, t, u, false};
            }
        }
    }
}

// Line and block characters drawn across more than one terminal cell would
// leave gaps in the lines: scaled up, they stay pixels (lines and blocks).
bool as_character(int code, const Layout& l) {
    if (l.cell_w == 1 && l.cell_h == 1) return true;
    return code != '_' && (code < 176 || code > 223);
}

// The text the finder reads in the frame stands as characters, one terminal
// cell each, from the terminal cell where its first character's text cell
// begins (scaled up, a run takes fewer cells than its picture did, so it
// reads as words, not as letters spaced out); in the terminal row of its text
// row nearest its top. The rest of the picture, without the text's
// pixels, is drawn in lines and blocks.
// The box a run of text was drawn in (its ground's colour round it, at most
// a few pixels beyond it on every side) goes with the text: the characters
// show in their box's colour, the rest of it in the colour around the box.
// Ground that reaches farther (a bar across the screen) stays.
void clear_box(std::vector<std::uint8_t>& px, int width, const TextRun& run, std::uint8_t around) {
    constexpr int margin = 5;  // a pixel reached this far out: no box
    const std::uint8_t box = run.chars[0].bg;
    if (box == around) return;
    const int x0 = std::max(0, run.x - margin), x1 = std::min(width - 1, run.x + run.width() - 1 + margin);
    const int y0 = std::max(0, run.y - margin), y1 = std::min(199, run.y + run.height() - 1 + margin);
    auto outer = [&](int x, int y) {
        return x <= run.x - margin || x >= run.x + run.width() - 1 + margin || y <= run.y - margin ||
               y >= run.y + run.height() - 1 + margin;
    };
    std::vector<std::pair<int, int>> stack, filled;
    std::vector<bool> seen(static_cast<std::size_t>((x1 - x0 + 1) * (y1 - y0 + 1)), false);
    auto visit = [&](int x, int y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return;
        const auto k = static_cast<std::size_t>((y - y0) * (x1 - x0 + 1) + (x - x0));
        if (seen[k] || px[static_cast<std::size_t>(y * width + x)] != box) return;
        seen[k] = true;
        stack.push_back({x, y});
    };
    visit(run.x, run.y);
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (outer(x, y)) return;
        filled.push_back({x, y});
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    }
    for (const auto& [x, y] : filled) px[static_cast<std::size_t>(y * width + x)] = around;
}

void compose_graphics(const Frame& f, const Layout& l, Glyphs glyphs, Grid& g) {
    const int width = f.width, across = width / 8;
    const int border = f.border & 15;
    std::vector<std::uint8_t> px(f.pixels.size());
    std::array<int, 16> frame_count{};
    for (std::size_t i = 0; i < px.size(); ++i) ++frame_count[px[i] = f.pixels[i] & 15];
    const auto ground =
        static_cast<std::uint8_t>(std::max_element(frame_count.begin(), frame_count.end()) - frame_count.begin());

    const ScreenText text = read_screen(f);
    struct Placed {
        int x, y;
        Cell cell;
    };
    std::vector<Placed> placed;
    for (const TextRun& run : text.runs) {
        const bool shown = std::all_of(run.chars.begin(), run.chars.end(),
                                       [&](const FoundChar& c) { return as_character(c.code, l); });
        if (!shown) continue;
        for (int y = run.y; y < run.y + run.height(); ++y) {
            std::fill_n(&px[static_cast<std::size_t>(y * width + run.x)], run.width(), run.chars[0].bg);
        }
        clear_box(px, width, run, ground);
        const int y =
            l.y + run.row * l.cell_h + std::clamp(((run.y - run.row * 8) * l.cell_h + 4) / 8, 0, l.cell_h - 1);
        const int x0 = l.x + run.col * l.cell_w;
        for (std::size_t i = 0; i < run.chars.size(); ++i) {
            const FoundChar& c = run.chars[i];
            const int col = run.col + static_cast<int>(i) * run.scale;
            // A cell another run took keeps that run's character.
            if (col >= across || !(text.at(run.row, col) == c)) continue;
            placed.push_back({x0 + static_cast<int>(i), y, Cell{shown_char(c.code), c.fg, c.bg, false}});
        }
    }
    frame_count = {};
    for (const std::uint8_t p : px) ++frame_count[p];
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < across; ++c) compose_blocks(px, width, border, frame_count, l, glyphs, r, c, g);
    }
    for (const Placed& p : placed) g.at(p.x, p.y) = p.cell;
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

void move_to(std::string& out, int x, int y) {
    out += "\x1b[";
    append_number(out, y + 1);
    out += ';';
    append_number(out, x + 1);
    out += 'H';
}

void set_pen(std::string& out, Pen& pen, int fg, int bg, bool underline, ColourDepth depth) {
    std::string params;
    auto add = [&](const std::string& p) {
        if (!params.empty()) params += ';';
        params += p;
    };
    if (underline != pen.underline) add(underline ? "4" : "24");
    if (fg >= 0 && fg != pen.fg) add(colour_sgr(fg, false, depth));
    if (bg != pen.bg) add(colour_sgr(bg, true, depth));
    if (params.empty()) return;
    out += "\x1b[";
    out += params;
    out += 'm';
    pen.underline = underline;
    if (fg >= 0) pen.fg = fg;
    pen.bg = bg;
}

bool blank(const Cell& c) { return c.ch == U' ' && !c.underline; }

}  // namespace

ColourDepth colour_depth(std::string_view colorterm, std::string_view term) {
    // The Linux console: its 8 colours and bold, whatever COLORTERM says.
    if (term == "linux" || term.rfind("linux-", 0) == 0) return ColourDepth::ansi8;
    const std::string ct = lower(colorterm);
    if (ct == "truecolor" || ct == "24bit") return ColourDepth::truecolor;
    if (lower(term).find("256color") != std::string::npos) return ColourDepth::ansi256;
    return ColourDepth::ansi16;
}

int nearest_256(std::uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 255), g = static_cast<int>((rgb >> 8) & 255),
              b = static_cast<int>(rgb & 255);
    constexpr int levels[] = {0, 95, 135, 175, 215, 255};
    auto dist = [&](int cr, int cg, int cb) { return (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b); };
    int best = 16, best_d = 1 << 30;
    for (int i = 0; i < 216; ++i) {
        const int d = dist(levels[i / 36], levels[(i / 6) % 6], levels[i % 6]);
        if (d < best_d) {
            best_d = d;
            best = 16 + i;
        }
    }
    for (int k = 0; k < 24; ++k) {
        const int v = 8 + 10 * k;
        const int d = dist(v, v, v);
        if (d < best_d) {
            best_d = d;
            best = 232 + k;
        }
    }
    return best;
}

int ansi16(int cga) {
    // CGA numbers blue as bit 0 and red as bit 2; ANSI the other way round.
    constexpr int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return base[cga & 7] + (cga & 8);
}

std::string colour_sgr(int cga, bool background, ColourDepth depth) {
    const std::uint32_t rgb = cga_rgb[cga & 15];
    switch (depth) {
        case ColourDepth::truecolor:
            return std::string(background ? "48;2;" : "38;2;") + std::to_string((rgb >> 16) & 255) + ";" +
                   std::to_string((rgb >> 8) & 255) + ";" + std::to_string(rgb & 255);
        case ColourDepth::ansi256:
            return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearest_256(rgb));
        case ColourDepth::ansi8: {
            const int a = ansi16(cga);
            if (background) return std::to_string(40 + (a & 7));
            return std::string(a < 8 ? "22;" : "1;") + std::to_string(30 + (a & 7));
        }
        case ColourDepth::ansi16: {
            const int a = ansi16(cga);
            return std::to_string((a < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (a & 7));
        }
    }
    return {};
}

Layout layout_for(const Frame& f, int term_w, int term_h, int max_scale) {
    Layout l;
    const bool text = !f.cells.empty();
    const int across = text ? f.columns : f.width / 8;
    // 40 columns two terminal cells a character where the terminal has room.
    const int base = across == 40 && term_w >= 80 ? 2 : 1;
    l.need_w = across;
    l.need_h = least_rows;
    l.fits = term_w >= l.need_w && term_h >= l.need_h && across > 0;
    if (!l.fits) return l;
    if (term_h < 25) {
        l.cell_w = base;
        l.x = (term_w - across * base) / 2;
        l.rows = term_h;
        return l;
    }
    int scale = 1;
    if (!text) {
        // The cell's pixels split evenly: 1, 2 or 4 terminal rows a text row.
        for (const int s : {4, 2}) {
            if (s <= max_scale && across * base * s <= term_w && 25 * s <= term_h && 8 % (base * s) == 0) {
                scale = s;
                break;
            }
        }
    }
    l.cell_w = base * scale;
    l.cell_h = scale;
    l.x = (term_w - across * l.cell_w) / 2;
    l.y = (term_h - 25 * l.cell_h) / 2;
    return l;
}

Grid compose(const Frame& f, const Layout& l, int term_w, int term_h, Glyphs glyphs) {
    const std::uint8_t border = f.border & 15;
    if (l.fits && l.rows < 25 && l.cell_h == 1) {
        // The whole picture, then the rows shown.
        Layout whole = l;
        whole.rows = 25;
        whole.top = 0;
        const Grid all = compose(f, whole, term_w, 25, glyphs);
        Grid g(term_w, term_h, Cell{U' ', border, border, false});
        for (int y = 0; y < term_h && y < l.rows && l.top + y < 25; ++y) {
            std::copy_n(&all.at(0, l.top + y), term_w, &g.at(0, y));
        }
        return g;
    }
    Grid g(term_w, term_h, Cell{U' ', border, border, false});
    if (!l.fits) return g;
    if (!f.cells.empty()) {
        if (f.cells.size() == static_cast<std::size_t>(f.columns) * 25) compose_text(f, l, g);
        return g;
    }
    if (f.height != 200 || (f.width != 320 && f.width != 640) ||
        f.pixels.size() != static_cast<std::size_t>(f.width) * 200) {
        return g;
    }
    compose_graphics(f, l, glyphs, g);
    return g;
}

CursorState cursor_for(const Frame& f, const Layout& l) {
    CursorState s;
    if (!l.fits || f.cursor.row < 1 || f.cursor.row > 25 || f.cursor.col < 1 || f.cursor.col > f.columns) return s;
    if (f.cursor.row - 1 < l.top || f.cursor.row - 1 >= l.top + l.rows) return s;  // out of the rows shown
    s.shown = true;
    s.x = l.x + (f.cursor.col - 1) * l.cell_w;
    s.y = l.y + (f.cursor.row - 1 - l.top) * l.cell_h;
    if (f.cells.empty()) {
        s.y += l.cell_h - 1;  // the graphics modes underline the cell
    } else {
        s.block = f.cursor.top > f.cursor.bottom || f.cursor.bottom - f.cursor.top >= 3;
    }
    return s;
}

std::string update(const Grid& shown, const Grid& next, ColourDepth depth, Pen& pen, const CursorState& cursor_before,
                   const CursorState& cursor, CursorShapes shapes) {
    std::string out;
    const bool full = shown.w != next.w || shown.h != next.h;
    auto changed = [&](int x, int y) { return full || !(shown.at(x, y) == next.at(x, y)); };
    bool cursor_hidden = !cursor_before.shown;
    for (int y = 0; y < next.h; ++y) {
        int x = 0;
        while (x < next.w) {
            if (!changed(x, y)) {
                ++x;
                continue;
            }
            // A run of changed cells; short gaps of unchanged ones go with it.
            int end = x + 1;
            for (int k = end; k < next.w;) {
                if (changed(k, y)) {
                    end = ++k;
                    continue;
                }
                int g = k;
                while (g < next.w && g - k < bridge_gap && !changed(g, y)) ++g;
                if (g < next.w && g - k < bridge_gap && changed(g, y)) {
                    k = g;
                    continue;
                }
                break;
            }
            if (!cursor_hidden) {
                out += "\x1b[?25l";  // no cursor flickering over the cells as they are written
                cursor_hidden = true;
            }
            move_to(out, x, y);
            // Every cell is written out: erasing runs of blanks would lean on
            // terminals that fill erased cells with the background colour.
            for (int i = x; i < end;) {
                const Cell& c = next.at(i, y);
                set_pen(out, pen, blank(c) ? -1 : c.fg, c.bg, c.underline, depth);
                out += utf8_encode(c.ch);
                ++i;
            }
            x = end;
        }
    }
    if (cursor.shown) {
        const bool moved = cursor_hidden || cursor.x != cursor_before.x || cursor.y != cursor_before.y;
        if (moved) move_to(out, cursor.x, cursor.y);
        if (!cursor_before.shown || cursor.block != cursor_before.block) {
            if (shapes == CursorShapes::linux_console) {
                out += cursor.block ? "\x1b[?6c" : "\x1b[?2c";
            } else {
                out += cursor.block ? "\x1b[1 q" : "\x1b[3 q";
            }
        }
        if (cursor_hidden) out += "\x1b[?25h";
    } else if (!cursor_hidden) {
        out += "\x1b[?25l";
    }
    return out;
}

}  // namespace console::term
