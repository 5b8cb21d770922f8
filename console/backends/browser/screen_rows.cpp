#include "screen_rows.h"

#include "font8x8.h"
#include "screen_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <optional>
#include <vector>

namespace console {

namespace {

constexpr int pointer_right = 16, pointer_left = 17;

// A choice is marked on one row, or on two (a foreground and a background).
constexpr int max_marked_rows = 2;

bool letter_or_digit(int code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

bool blank(int code) { return code == 0 || code == 32 || code == 255; }

// The rows that are items of a list: rows whose text starts in the same
// column as that of two other rows at least.
std::uint32_t list_rows(const ScreenText& t) {
    std::array<int, screen_rows_count> first;
    first.fill(-1);
    for (int r = 0; r < screen_rows_count; ++r) {
        for (int c = 0; c < t.columns && first[static_cast<std::size_t>(r)] < 0; ++c) {
            if (!blank(t.at(r, c).code)) first[static_cast<std::size_t>(r)] = c;
        }
    }
    std::uint32_t rows = 0;
    for (int r = 0; r < screen_rows_count; ++r) {
        const int col = first[static_cast<std::size_t>(r)];
        if (col >= 0 && std::count(first.begin(), first.end(), col) >= 3) rows |= 1u << r;
    }
    return rows;
}

// The rows that mark the choice among the items of a list: the pointer rows
// if any, else the reverse rows, when there are one or two.
std::uint32_t choice(const ScreenText& t) {
    std::array<int, 16> grounds{};
    for (const FoundChar& c : t.cells) ++grounds[c.bg & 15];
    const auto plain = std::max_element(grounds.begin(), grounds.end()) - grounds.begin();
    std::uint32_t pointer_rows = 0, reverse_rows = 0;
    for (int r = 0; r < screen_rows_count; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            const FoundChar& ch = t.at(r, c);
            if ((ch.code == pointer_right || ch.code == pointer_left) && ch.fg != ch.bg) pointer_rows |= 1u << r;
            if (letter_or_digit(ch.code) && ch.reverse && (ch.bg & 15) != plain) reverse_rows |= 1u << r;
        }
    }
    const std::uint32_t items = list_rows(t);
    for (const std::uint32_t marked : {pointer_rows & items, reverse_rows & items}) {
        const int n = std::popcount(marked);
        if (n > 0) return n <= max_marked_rows ? marked : 0;
    }
    return 0;
}

// A graphics mode draws the cursor, in its visible phase, over the bottom
// line of its cell. The frame without it: that line given back as the
// character whose other seven lines the cell shows has it (one with an
// empty bottom line first), else as the cell's ground. Nothing when the
// frame shows no such line.
std::optional<Frame> without_cursor(const Frame& f) {
    const Frame::Cursor& cur = f.cursor;
    if (!f.cells.empty() || cur.row < 1 || cur.row > screen_rows_count || cur.col < 1 || cur.col > f.columns ||
        f.columns <= 0 || f.width != f.columns * 8 || f.pixels.size() != static_cast<std::size_t>(f.width) * 200) {
        return std::nullopt;
    }
    const auto at = [&](int line, int b) {
        return static_cast<std::size_t>(((cur.row - 1) * 8 + line) * f.width + (cur.col - 1) * 8 + b);
    };
    const auto px = [&](int line, int b) { return f.pixels[at(line, b)]; };
    const std::uint8_t under = px(7, 0);
    for (int b = 1; b < 8; ++b) {
        if (px(7, b) != under) return std::nullopt;
    }
    std::array<int, 16> count{};
    for (int line = 0; line < 7; ++line) {
        for (int b = 0; b < 8; ++b) ++count[px(line, b) & 15];
    }
    const auto ground = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
    std::uint8_t ink = under;
    std::uint64_t top = 0;
    for (int line = 0; line < 7; ++line) {
        std::uint8_t bits = 0;
        for (int b = 0; b < 8; ++b) {
            if (px(line, b) == ground) continue;
            bits = static_cast<std::uint8_t>(bits | (0x80 >> b));
            ink = px(line, b);
        }
        top = (top << 8) | bits;
    }
    int found = -1;
    for (int code = 0; code < 256; ++code) {
        const auto& g = font8x8[static_cast<std::size_t>(code)];
        std::uint64_t key = 0;
        for (int line = 0; line < 7; ++line) key = (key << 8) | g[static_cast<std::size_t>(line)];
        if (key != top) continue;
        if (found < 0 || (g[7] == 0 && font8x8[static_cast<std::size_t>(found)][7] != 0)) found = code;
    }
    const std::uint8_t bottom = found < 0 ? 0 : font8x8[static_cast<std::size_t>(found)][7];
    Frame out = f;
    for (int b = 0; b < 8; ++b) out.pixels[at(7, b)] = (bottom & (0x80 >> b)) ? ink : ground;
    return out;
}

}  // namespace

ScreenRows screen_rows(const Frame& frame, const ReadPause& pause) {
    const auto plain = without_cursor(frame);
    const ScreenText t = read_screen(plain ? *plain : frame, pause);
    ScreenRows out;
    for (int r = 0; r < screen_rows_count; ++r) out.text[static_cast<std::size_t>(r)] = t.row_text(r);
    out.selected = choice(t);
    return out;
}

namespace {

// Two graphics pictures alike but for the bottom line of the cursor's cell
// in either.
bool same_picture(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height || a.columns != b.columns || !a.cells.empty() || !b.cells.empty() ||
        a.pixels.size() != b.pixels.size()) {
        return false;
    }
    std::vector<std::size_t> skip;
    for (const Frame* f : {&a, &b}) {
        if (f->cursor.row >= 1 && f->cursor.row <= screen_rows_count && f->cursor.col >= 1 &&
            f->cursor.col <= f->columns) {
            skip.push_back(
                static_cast<std::size_t>(((f->cursor.row - 1) * 8 + 7) * f->width + (f->cursor.col - 1) * 8));
        }
    }
    std::size_t from = 0;
    std::sort(skip.begin(), skip.end());
    for (const std::size_t at : skip) {
        if (at < from || at + 8 > a.pixels.size()) continue;
        if (!std::equal(a.pixels.begin() + static_cast<std::ptrdiff_t>(from),
                        a.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                        b.pixels.begin() + static_cast<std::ptrdiff_t>(from))) {
            return false;
        }
        from = at + 8;
    }
    return std::equal(a.pixels.begin() + static_cast<std::ptrdiff_t>(from), a.pixels.end(),
                      b.pixels.begin() + static_cast<std::ptrdiff_t>(from));
}

}  // namespace

bool ScreenRowsFeed::read(const Frame& frame) {
    if (frame.cells.empty()) {
        read_ = frame;
        read_at_ = frames_;
    }
    unread_.reset();
    ScreenRows rows = screen_rows(frame, pause_);
    if (have_rows_ && rows == rows_) return false;
    rows_ = std::move(rows);
    have_rows_ = true;
    still_ = 0;
    return true;
}

bool ScreenRowsFeed::catch_up() {
    if (!unread_) return false;
    const Frame frame = std::move(*unread_);
    return read(frame);
}

ScreenRowsFeed::Step ScreenRowsFeed::frame(const Frame& frame, bool changed) {
    Step step;
    ++frames_;
    if (!have_rows_ || (changed && !frame.cells.empty())) {
        step.changed = read(frame);
    } else if (changed && !same_picture(frame, read_)) {
        if (frames_ - read_at_ >= read_frames_) {
            step.changed = read(frame);
        } else {
            unread_ = frame;
        }
    } else if (!changed && unread_) {
        step.changed = read(frame);  // the picture stands still: the one left unread
    }
    if (step.changed) return step;
    if (still_ >= 0 && ++still_ >= settle_frames_) {
        still_ = -1;
        step.settled = true;
    }
    return step;
}

}  // namespace console
