#include "term_glyphs.h"

#include <bit>

namespace console::term {

namespace {

// A run of set bits: first and last, or first > last for none; `whole`
// false when the set bits are not one run.
struct Run {
    int first = 1, last = 0;
    bool whole = true;
    bool empty() const { return first > last; }
    int size() const { return last - first + 1; }
};

Run run_of(unsigned bits) {
    Run r;
    if (bits == 0) return r;
    r.first = std::countr_zero(bits);
    r.last = 31 - std::countl_zero(bits);
    r.whole = (bits >> r.first) == (1u << r.size()) - 1u;
    return r;
}

// A cell's pixels with the ones just outside it that go on from its edges:
// up to 10 x 10.
struct Wide {
    int w = 0, h = 0;
    std::array<std::uint16_t, 10> rows{};
    bool at(int x, int y) const { return (rows[static_cast<std::size_t>(y)] >> x) & 1; }
};

Wide widened(const Shape& s, const Outside& o) {
    Wide out;
    out.w = s.w + 2;
    out.h = s.h + 2;
    for (int y = 0; y < s.h; ++y) {
        const unsigned row = s.rows[static_cast<std::size_t>(y)];
        unsigned bits = row << 1;
        if ((row & 1) && (o.left >> y & 1)) bits |= 1;
        if ((row >> (s.w - 1) & 1) && (o.right >> y & 1)) bits |= 1u << (s.w + 1);
        out.rows[static_cast<std::size_t>(y + 1)] = static_cast<std::uint16_t>(bits);
    }
    out.rows[0] = static_cast<std::uint16_t>((s.rows[0] & o.above) << 1);
    out.rows[static_cast<std::size_t>(s.h + 1)] =
        static_cast<std::uint16_t>((s.rows[static_cast<std::size_t>(s.h - 1)] & o.below) << 1);
    return out;
}

unsigned column_bits(const Wide& s, int x) {
    unsigned bits = 0;
    for (int y = 0; y < s.h; ++y) bits |= static_cast<unsigned>(s.at(x, y)) << y;
    return bits;
}

unsigned full(int n) { return (1u << n) - 1u; }

// The pixels arms make: a band (the set pixels on the edge an arm leaves
// by) from its edge to the other band, or across the cell when the other
// band has no arm on that side either; a band alone (a half line) from its
// edge as far as its pixels go.
struct Bands {
    Run rows, cols;  // the horizontal band's rows, the vertical band's columns
};

std::array<std::uint16_t, 10> drawn(const Wide& s, const Bands& b, bool up, bool down, bool left, bool right) {
    std::array<std::uint16_t, 10> out{};
    const bool h = left || right, v = up || down;
    if (h) {
        int x0 = left ? 0 : b.cols.first, x1 = right ? s.w - 1 : b.cols.last;
        if (!v) {
            const Run along = run_of(s.rows[static_cast<std::size_t>(b.rows.first)]);
            x0 = left ? 0 : along.first;
            x1 = right ? s.w - 1 : along.last;
        }
        for (int y = b.rows.first; y <= b.rows.last; ++y)
            out[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(full(x1 + 1) & ~full(x0));
    }
    if (v) {
        int y0 = up ? 0 : b.rows.first, y1 = down ? s.h - 1 : b.rows.last;
        if (!h) {
            const Run along = run_of(column_bits(s, b.cols.first));
            y0 = up ? 0 : along.first;
            y1 = down ? s.h - 1 : along.last;
        }
        const auto cols = static_cast<std::uint16_t>(full(b.cols.last + 1) & ~full(b.cols.first));
        for (int y = y0; y <= y1; ++y) out[static_cast<std::size_t>(y)] |= cols;
    }
    return out;
}

// Box characters by their arms: up 1, down 2, left 4, right 8.
constexpr char32_t light[16] = {0,    U'╵', U'╷', U'│', U'╴', U'┘', U'┐', U'┤',
                                U'╶', U'└', U'┌', U'├', U'─', U'┴', U'┬', U'┼'};
constexpr char32_t heavy[16] = {0,    U'╹', U'╻', U'┃', U'╸', U'┛', U'┓', U'┫',
                                U'╺', U'┗', U'┏', U'┣', U'━', U'┻', U'┳', U'╋'};
// The console's font: half lines as whole ones.
constexpr char32_t console_light[16] = {0,    U'│', U'│', U'│', U'─', U'┘', U'┐', U'┤',
                                        U'─', U'└', U'┌', U'├', U'─', U'┴', U'┬', U'┼'};
constexpr char32_t console_double[16] = {0,    U'║', U'║', U'║', U'═', U'╝', U'╗', U'╣',
                                         U'═', U'╚', U'╔', U'╠', U'═', U'╩', U'╦', U'╬'};

}  // namespace

char32_t line_glyph(const Shape& inside, const Outside& outside, Glyphs glyphs) {
    if (inside.w < 1 || inside.h < 1 || inside.w > 8 || inside.h > 8) return 0;
    // Arms go out of the widened cell: a line that goes on beyond an edge
    // has an arm there, one that ends at it (a box's corner) has none.
    const Wide s = widened(inside, outside);
    // The set pixels on each edge: where an arm would leave the cell.
    const Run top = run_of(s.rows[0]), bottom = run_of(s.rows[static_cast<std::size_t>(s.h - 1)]);
    const Run left = run_of(column_bits(s, 0)), right = run_of(column_bits(s, s.w - 1));
    // A band: one run of at most two pixels, thinner than the cell.
    auto band = [](const Run& r, int across) { return !r.empty() && r.whole && r.size() <= 2 && r.size() < across; };
    // Every set of arms whose edges hold a band, the most arms first (a
    // line across the cell is no half line that reaches the far edge); the
    // first whose drawing is the shape.
    constexpr int by_arms[15] = {15, 7, 11, 13, 14, 3, 5, 6, 9, 10, 12, 1, 2, 4, 8};
    const int possible = int{band(top, inside.w)} | int{band(bottom, inside.w)} << 1 | int{band(left, inside.h)} << 2 |
                         int{band(right, inside.h)} << 3;
    for (const int arms : by_arms) {
        if ((arms & ~possible) != 0) continue;
        const bool up = arms & 1, down = arms & 2, l = arms & 4, r = arms & 8;
        Bands b;
        if (up || down) {
            if ((up && !band(top, inside.w)) || (down && !band(bottom, inside.w))) continue;
            if (up && down && (top.first != bottom.first || top.last != bottom.last)) continue;
            b.cols = up ? top : bottom;
        }
        if (l || r) {
            if ((l && !band(left, inside.h)) || (r && !band(right, inside.h))) continue;
            if (l && r && (left.first != right.first || left.last != right.last)) continue;
            b.rows = l ? left : right;
        }
        if (drawn(s, b, up, down, l, r) != s.rows) continue;
        const bool thick = (!b.rows.empty() && b.rows.size() == 2) || (!b.cols.empty() && b.cols.size() == 2);
        if (glyphs == Glyphs::console_font) return (thick ? console_double : console_light)[arms];
        return (thick ? heavy : light)[arms];
    }
    return 0;
}

char32_t block_glyph(const Shape& s, Glyphs glyphs) {
    // Which quarters hold a pixel. A cell one pixel high has its one half
    // in both; one pixel wide, in both (and only halves, top and bottom).
    const int mx = (s.w + 1) / 2, my = (s.h + 1) / 2;
    int lit = 0;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            if (!s.at(x, y)) continue;
            const int ys = s.h == 1 ? 3 : (y < my ? 1 : 2), xs = s.w == 1 ? 3 : (x < mx ? 1 : 2);
            for (int b = 0; b < 2; ++b) {
                for (int a = 0; a < 2; ++a) {
                    if ((ys >> b & 1) && (xs >> a & 1)) lit |= 1 << (b * 2 + a);
                }
            }
        }
    }
    return block_char(lit, glyphs);
}

LineParts line_parts(char32_t ch) {
    for (const auto* table : {light, heavy, console_light, console_double}) {
        for (int arms = 1; arms < 16; ++arms) {
            if (table[arms] == ch) return {arms, table == heavy || table == console_double};
        }
    }
    return {};
}

char32_t line_char(int arms, bool thick, Glyphs glyphs) {
    if (arms < 1 || arms > 15) return U' ';
    if (glyphs == Glyphs::console_font) return (thick ? console_double : console_light)[arms];
    return (thick ? heavy : light)[arms];
}

namespace {
constexpr char32_t quadrants[16] = {U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
                                    U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█'};
}  // namespace

int block_quarters(char32_t ch) {
    for (int q = 0; q < 16; ++q) {
        if (quadrants[q] == ch) return q;
    }
    return -1;
}

char32_t block_char(int quarters, Glyphs glyphs) {
    quarters &= 15;
    if (glyphs == Glyphs::unicode) return quadrants[quarters];
    // Half blocks: top and bottom, or left and right where one side alone
    // is lit from top to bottom.
    const bool top = quarters & 3, bottom = quarters & 12;
    if (!top && !bottom) return U' ';
    if (top && !bottom) return U'▀';
    if (bottom && !top) return U'▄';
    if (quarters == 5) return U'▌';
    if (quarters == 10) return U'▐';
    return U'█';
}

}  // namespace console::term
