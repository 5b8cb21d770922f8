// Pixels, lines and circles in the CGA graphics memory, and reading the
// character a cell shows.
#include "core.h"
#include "font8x8.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace console {

namespace {

// Offset of screen line y in the interleaved graphics memory: even lines
// from 0, odd lines from 8192, 80 bytes each.
std::uint32_t line_offset(int y) { return static_cast<std::uint32_t>((y & 1) * 8192 + (y >> 1) * 80); }

}  // namespace

void Core::put_pixel(int x, int y, int colour) {
    if (!graphics() || y < 0 || y >= 200 || x < 0 || x >= width_pixels()) return;
    std::uint8_t& b =
        memory[cga_base + line_offset(y) + static_cast<std::uint32_t>(mode == GRAPHICS_HIGH ? x / 8 : x / 4)];
    if (mode == GRAPHICS_HIGH) {
        const int shift = 7 - (x & 7);
        b = static_cast<std::uint8_t>((b & ~(1 << shift)) | ((colour & 1) << shift));
    } else {
        const int shift = 6 - 2 * (x & 3);
        b = static_cast<std::uint8_t>((b & ~(3 << shift)) | ((colour & 3) << shift));
    }
}

int Core::pixel_at(int x, int y) const {
    if (!graphics() || y < 0 || y >= 200 || x < 0 || x >= width_pixels()) return -1;
    const std::uint8_t b =
        memory[cga_base + line_offset(y) + static_cast<std::uint32_t>(mode == GRAPHICS_HIGH ? x / 8 : x / 4)];
    if (mode == GRAPHICS_HIGH) return (b >> (7 - (x & 7))) & 1;
    return (b >> (6 - 2 * (x & 3))) & 3;
}

int Core::char_in_cell(int r, int c) const {
    if (!graphics()) {
        return memory[text_base() + static_cast<std::uint32_t>(((r - 1) * cols + (c - 1)) * 2)];
    }
    // A pixel of any colour but 0 counts as lit.
    std::uint64_t key = 0;
    for (int line = 0; line < 8; ++line) {
        const int y = (r - 1) * 8 + line;
        std::uint8_t bits = 0;
        for (int b = 0; b < 8; ++b) {
            if (pixel_at((c - 1) * 8 + b, y) > 0) bits = static_cast<std::uint8_t>(bits | (0x80 >> b));
        }
        key = (key << 8) | bits;
    }
    const int code = glyph_for_rows(key);
    return code < 0 ? 0 : code;
}

// ---------------------------------------------------------------- Console

void Console::set_pixel(int x, int y, std::optional<int> colour) {
    Core& c = *core_;
    c.put_pixel(x, y, colour.value_or(c.default_colour()));
    c.pen_x = x;
    c.pen_y = y;
    c.charge(Op::pixel);
}

void Console::draw_line(int x1, int y1, int x2, int y2, std::optional<int> colour) {
    Core& c = *core_;
    const int col = colour.value_or(c.default_colour());
    // Bresenham, both end points included.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    long count = 0;
    for (;;) {
        c.put_pixel(x, y, col);
        ++count;
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    c.pen_x = x2;
    c.pen_y = y2;
    c.charge(Op::pixel, count);
}

int Console::get_pixel(int x, int y) const { return core_->pixel_at(x, y); }

void Console::draw_circle(int cx, int cy, int radius, std::optional<int> colour) {
    Core& c = *core_;
    const int col = colour.value_or(c.default_colour());
    if (radius < 0) return;
    if (radius == 0) {
        c.put_pixel(cx, cy, col);
        c.pen_x = cx;
        c.pen_y = cy;
        c.charge(Op::pixel);
        return;
    }
    // The mode's pixel aspect makes the circle round on the display: the
    // vertical radius is the horizontal one times 5/6 (320x200) or 5/12 (640x200).
    const double aspect = c.mode == GRAPHICS_HIGH ? 5.0 / 12.0 : 5.0 / 6.0;
    const double a = radius;
    const double b = radius * aspect;
    long count = 0;
    auto plot4 = [&](int dx, int dy) {
        c.put_pixel(cx + dx, cy + dy, col);
        c.put_pixel(cx - dx, cy + dy, col);
        c.put_pixel(cx + dx, cy - dy, col);
        c.put_pixel(cx - dx, cy - dy, col);
        count += 4;
    };
    // Walk x over the flat part and y over the steep part so the outline
    // has no gaps: each quarter is plotted from both axes.
    const int ax = static_cast<int>(std::lround(a));
    for (int dx = 0; dx <= ax; ++dx) {
        const double t = 1.0 - (dx * dx) / (a * a);
        plot4(dx, static_cast<int>(std::lround(b * std::sqrt(t > 0 ? t : 0))));
    }
    const int by = static_cast<int>(std::lround(b));
    for (int dy = 0; dy <= by; ++dy) {
        const double t = b > 0 ? 1.0 - (dy * dy) / (b * b) : 0;
        plot4(static_cast<int>(std::lround(a * std::sqrt(t > 0 ? t : 0))), dy);
    }
    c.pen_x = cx;
    c.pen_y = cy;
    c.charge(Op::pixel, count);
}

}  // namespace console
