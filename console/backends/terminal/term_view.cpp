/*
 * Fits the 25 text rows of a screen into a terminal with fewer, in two ways. Viewport shows a
 * window on the rows: place finds the blank ones with blank_rows and moves the window as little as
 * it can to keep the others in sight, while scroll sets a top by hand that holds until the cursor
 * changes row. fit_rows instead shrinks a composed picture, dropping blank rows, joining equal
 * ones and merging similar ones while keeping the rows with characters. The remaining functions
 * prepare messages for the user.
 */
#include "term_view.h"

#include <algorithm>

namespace console::term {

namespace {

// Characters 0, 32 and 255 show nothing, and neither does one in its own background colour. An
// underline does show, so it rules a cell out.
bool blank_cell(const TextCell& c) { return !c.underline && (c.ch == 0 || c.ch == 32 || c.ch == 255 || c.fg == c.bg); }

constexpr char32_t upper_half = U'\u2580';

using Row = std::vector<Cell>;

// One background across the row is required, so a row of spaces with a coloured bar in it is not
// blank. The row must have at least one cell, which fit_rows ensures.
bool blank_row(const Row& r) {
    return std::all_of(r.begin(), r.end(),
                       [&](const Cell& c) { return c.ch == U' ' && !c.underline && c.bg == r[0].bg; });
}

// Characters other than a picture's lines and blocks.
bool has_characters(const Row& r) {
    return std::any_of(r.begin(), r.end(), [](const Cell& c) {
        return c.ch != U' ' && line_parts(c.ch).arms == 0 && block_quarters(c.ch) < 0;
    });
}

// What a cell of a picture shows: its lit quarters in fg, the rest in bg.
struct Look {
    int quarters = 0;
    std::uint8_t fg = 0, bg = 0;
};

// A line counts as all four quarters lit, so that it still shows as a block where it cannot be
// joined as a line. Other characters count as bare ground.
Look look_of(const Cell& c) {
    const int q = block_quarters(c.ch);
    if (q >= 0) return {q, c.fg, c.bg};
    if (line_parts(c.ch).arms != 0) return {15, c.fg, c.bg};
    return {0, c.fg, c.bg};
}

// Two rows of a picture as one, each the half of it. Lines go on as lines
// (a wall through both rows, a corner, a rule in either); blocks keep the
// quarters lit in either half; where the halves show two colours besides
// the background, each half shows its own.
Row merged(const Row& upper, const Row& lower, std::uint8_t back, Glyphs glyphs) {
    Row out(upper.size());
    for (std::size_t x = 0; x < upper.size(); ++x) {
        const Cell& u = upper[x];
        const Cell& l = lower[x];
        const LineParts lu = line_parts(u.ch), ll = line_parts(l.ch);
        const bool u_clear = u.ch == U' ' && u.bg == back, l_clear = l.ch == U' ' && l.bg == back;
        // Both halves must be a line or clear background, with at least one line, and the lines
        // must stand on the background colour; anything else is treated as blocks.
        if ((lu.arms != 0 || u_clear) && (ll.arms != 0 || l_clear) && !(u_clear && l_clear) &&
            (lu.arms == 0 || u.bg == back) && (ll.arms == 0 || l.bg == back)) {
            constexpr int up = 1, down = 2, sides = 12;
            // The upper half gives the arm going up, the lower half the one going down, and either
            // gives the sides. A corner with arms down and to one side (2 plus a side bit) above
            // an upright (3) gives 2 plus that side: still a corner.
            int arms = (lu.arms & up) | (ll.arms & down) | ((lu.arms | ll.arms) & sides);
            if (arms == 0) arms = lu.arms != 0 ? up : down;  // a short upright in one half
            out[x] = {line_char(arms, lu.thick || ll.thick, glyphs), lu.arms != 0 ? u.fg : l.fg, back, false};
            continue;
        }
        const Look a = look_of(u), b = look_of(l);
        // The colour each half shows most of: lit, or its ground.
        const std::uint8_t top = a.quarters != 0 ? a.fg : a.bg, bottom = b.quarters != 0 ? b.fg : b.bg;
        const bool two = top != back && bottom != back && top != bottom;
        const bool grounds = (a.quarters != 0 && a.bg != back) || (b.quarters != 0 && b.bg != back);
        if (two || grounds) {
            // A cell holds two colours, so each half is filled with its main one: the upper as the
            // half block's foreground, the lower as its background. Equal halves need just a
            // coloured space.
            out[x] = top == bottom ? Cell{U' ', top, top, false} : Cell{upper_half, top, bottom, false};
            continue;
        }
        // One colour on the background: the quarters of each half.
        auto half = [](int q) { return ((q | q >> 2) & 3); };
        // The upper half lands in bits 1 and 2, the lower is shifted to 4 and 8. An unlit half
        // whose ground is not the background counts as fully lit (3).
        const int quarters = (a.quarters != 0 || a.bg == back ? half(a.quarters) : 3) |
                             (b.quarters != 0 || b.bg == back ? half(b.quarters) : 3) << 2;
        const std::uint8_t fg = top != back ? top : bottom;
        out[x] = quarters == 0 ? Cell{U' ', back, back, false} : Cell{block_char(quarters, glyphs), fg, back, false};
    }
    return out;
}

}  // namespace

// Text frames are judged by their cells, graphics frames by bands of 8 pixel lines, 25 of them
// making 200. When the sizes do not match, no row counts as blank, so nothing is taken for empty
// by mistake.
std::array<bool, 25> blank_rows(const Frame& f) {
    std::array<bool, 25> blank{};
    if (!f.cells.empty()) {
        const int cols = f.columns;
        if (cols <= 0 || f.cells.size() != static_cast<std::size_t>(cols) * 25) return blank;
        for (int r = 0; r < 25; ++r) {
            const TextCell* row = &f.cells[static_cast<std::size_t>(r * cols)];
            blank[static_cast<std::size_t>(r)] =
                std::all_of(row, row + cols, [&](const TextCell& c) { return blank_cell(c) && c.bg == row[0].bg; });
        }
        return blank;
    }
    if (f.width <= 0 || f.pixels.size() != static_cast<std::size_t>(f.width) * 200) return blank;
    for (int r = 0; r < 25; ++r) {
        const auto first = f.pixels.begin() + static_cast<std::ptrdiff_t>(r * 8 * f.width);
        const auto end = first + static_cast<std::ptrdiff_t>(8 * f.width);
        const std::uint8_t colour = *first & 15;
        blank[static_cast<std::size_t>(r)] =
            std::all_of(first, end, [&](std::uint8_t p) { return (p & 15) == colour; });
    }
    return blank;
}

RowsShown Viewport::place(const Frame& f, int rows) {
    rows = std::clamp(rows, 1, 25);
    const int max_top = 25 - rows;
    std::array<bool, 25> blank = blank_rows(f);
    const int cursor = f.cursor.row >= 1 && f.cursor.row <= 25 ? f.cursor.row - 1 : -1;
    if (cursor >= 0) blank[static_cast<std::size_t>(cursor)] = false;  // the row typed in is never left out
    cursor_row_ = cursor;

    // Typing on another row ends a manual scroll and lets the automatic choice take over again.
    if (scrolled_ && cursor != scrolled_cursor_) scrolled_.reset();
    int top = top_;
    if (scrolled_) {
        top = std::clamp(*scrolled_, 0, max_top);
        // scroll does not know how many rows are shown and allows 0 to 24; the limit for this
        // height is stored back here.
        scrolled_ = top;
    } else {
        int lead = 0, trail = 0;
        while (lead < 25 && blank[static_cast<std::size_t>(lead)]) ++lead;
        while (trail < 25 - lead && blank[static_cast<std::size_t>(24 - trail)]) ++trail;
        // The tops that keep every row with something in it in sight.
        const int lo = std::max(0, 25 - trail - rows), hi = std::min(lead, max_top);
        // With 20 rows shown, 3 blank rows at the top and 4 at the bottom, lo is 25 - 4 - 20 = 1
        // and hi is 3: a top of 0 moves to 1, a top of 2 stays.
        if (lo <= hi) {
            top = std::clamp(top, lo, hi);
        } else {
            // More than the rows hold: the blank rows go, then the cursor's row decides.
            top = std::clamp(top, hi, std::max(hi, std::min(max_top, 25 - trail - rows)));
            // With 20 rows and the cursor on row 22, counted from 0, the top must be from 3 to 5.
            // The cursor is at most 24, so the lower bound never passes the upper.
            if (cursor >= 0) top = std::clamp(top, std::max(0, cursor - rows + 1), std::min(cursor, max_top));
        }
    }
    top_ = top;
    RowsShown shown;
    shown.top = top;
    for (int r = 0; r < 25; ++r) {
        // Blank rows out of sight are not reported; above and below mean that something is hidden
        // there.
        if (blank[static_cast<std::size_t>(r)]) continue;
        shown.above = shown.above || r < top;
        shown.below = shown.below || r >= top + rows;
    }
    return shown;
}

void Viewport::scroll(int by) {
    scrolled_ = std::clamp(top_ + by, 0, 24);
    scrolled_cursor_ = cursor_row_;
}

// Gives nothing when the rows cannot be brought down to `rows` without touching one that must be
// kept. Row `keep` stays even if blank; a value that is no row number, such as -1, keeps none.
std::optional<Fitted> fit_rows(const Grid& all, int rows, int keep, Glyphs glyphs) {
    if (all.h != 25 || all.w <= 0 || rows < 1) return std::nullopt;
    std::vector<Row> lines;
    std::vector<std::vector<int>> sources;  // the rows of `all` each line shows
    for (int y = 0; y < 25; ++y) {
        lines.emplace_back(all.cells.begin() + y * all.w, all.cells.begin() + (y + 1) * all.w);
        sources.push_back({y});
    }
    // The background: the commonest colour of the picture.
    std::array<int, 16> count{};
    for (const Cell& c : all.cells) ++count[c.bg & 15];
    // On a tie the lowest colour number wins, as max_element returns the first maximum.
    const auto back = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
    auto kept = [&](std::size_t i) {
        return std::find(sources[i].begin(), sources[i].end(), keep) != sources[i].end() || has_characters(lines[i]);
    };
    auto remove = [&](std::size_t i) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
    };
    // Each pass takes away one row and starts over, the least harmful way first: blank at the top,
    // blank at the bottom, blank inside, equal to the row above, and last a merge. So no more is
    // lost than the height requires.
    while (static_cast<int>(lines.size()) > rows) {
        const std::size_t n = lines.size();
        auto left_out = [&](std::size_t i) { return !kept(i) && blank_row(lines[i]); };
        if (left_out(0)) {
            remove(0);
            continue;
        }
        if (left_out(n - 1)) {
            remove(n - 1);
            continue;
        }
        bool done = false;
        for (std::size_t i = 1; i + 1 < n && !done; ++i) {
            // Removing shifts the later rows and makes n out of date, so the search ends at once.
            if (left_out(i)) remove(i), done = true;
        }
        for (std::size_t i = 1; i < n && !done; ++i) {
            if (!kept(i) && lines[i] == lines[i - 1]) {
                // The surviving line takes over the source rows, so row_of can still say where
                // each went. A kept line may absorb an equal one but is not itself removed.
                sources[i - 1].insert(sources[i - 1].end(), sources[i].begin(), sources[i].end());
                remove(i);
                done = true;
            }
        }
        if (done) continue;
        // The two neighbours without characters that are most alike.
        std::size_t best = n;
        long best_alike = -1;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (kept(i) || kept(i + 1)) continue;
            long alike = 0;
            for (std::size_t x = 0; x < lines[i].size(); ++x) alike += lines[i][x] == lines[i + 1][x] ? 1 : 0;
            // Strictly greater, so the uppermost of equally similar pairs is merged.
            if (alike > best_alike) best_alike = alike, best = i;
        }
        if (best == n) return std::nullopt;
        lines[best] = merged(lines[best], lines[best + 1], back, glyphs);
        sources[best].insert(sources[best].end(), sources[best + 1].begin(), sources[best + 1].end());
        remove(best + 1);
    }
    Fitted f;
    f.row_of.fill(-1);
    f.grid = Grid(all.w, rows, Cell{U' ', back, back, false});
    // The loop leaves no fewer lines than `rows`, so there is space above only for heights over
    // 25: 30 rows give 2.
    const int first = (rows - static_cast<int>(lines.size())) / 2;  // fewer than asked: centred
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int y = first + static_cast<int>(i);
        std::copy(lines[i].begin(), lines[i].end(), &f.grid.at(0, y));
        // Several source rows may share one line; those dropped as blank keep -1.
        for (const int src : sources[i]) f.row_of[static_cast<std::size_t>(src)] = y;
    }
    return f;
}

// Breaks at spaces and counts bytes, a width below 1 being taken as 1. Runs of spaces become one.
// At width 6, "a long word" gives "a long" (1 + 1 + 4 = 6) and "word".
std::vector<std::string> wrap(std::string_view text, int width) {
    std::vector<std::string> lines;
    const auto w = static_cast<std::size_t>(std::max(width, 1));
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        std::string_view word = text.substr(i, j - i);
        i = j;
        if (word.empty()) break;
        while (word.size() > w) {  // longer than a line: cut
            // The line begun so far goes out first to keep the order, and is cleared because a
            // moved-from string has no certain content.
            if (!line.empty()) lines.push_back(std::move(line)), line.clear();
            lines.emplace_back(word.substr(0, w));
            word.remove_prefix(w);
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > w) lines.push_back(std::move(line)), line.clear();
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string too_small_message(int term_w, int term_h, int need_w, int need_h) {
    return "This terminal is " + std::to_string(term_w) + "x" + std::to_string(term_h) +
           "; the screen needs at least " + std::to_string(need_w) + "x" + std::to_string(need_h) +
           ". Make it larger, or leave with Ctrl-] q.";
}

}  // namespace console::term
