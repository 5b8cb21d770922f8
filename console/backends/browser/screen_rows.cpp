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
    out.selected = frame.cells.empty() ? 0 : choice(t);
    return out;
}

namespace {

// The code points of UTF-8 text, each with the bytes it takes; a stray
// byte counts as itself.
struct CodePoint {
    char32_t cp;
    std::size_t from, to;
};

std::vector<CodePoint> code_points(const std::string& s) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        char32_t cp = length == 1 ? b : b & (0x7Fu >> length);
        std::size_t k = i + 1;
        for (; k < i + length && k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
        if (k != i + length) cp = b, k = i + 1;
        out.push_back({cp, i, k});
        i = k;
    }
    return out;
}

// Letters and digits are read as they are; of the code page's other
// characters, the symbols (lines, blocks, arrows, shapes) are what repeats.
bool word_character(char32_t cp) {
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    return cp >= 0xC0 && cp < 0x2000 && cp != 0xD7 && cp != 0xF7;
}

// A row as a reader speaks it: blanks run together, and a run of four or
// more of one symbol is one.
std::string spoken(const std::string& row) {
    const std::vector<CodePoint> cps = code_points(row);
    std::string out;
    for (std::size_t k = 0; k < cps.size();) {
        std::size_t j = k;
        while (j < cps.size() && cps[j].cp == cps[k].cp) ++j;
        const char32_t cp = cps[k].cp;
        if (cp == ' ' || cp == '\t' || cp == 0xA0) {
            if (!out.empty()) out += ' ';
        } else if (!word_character(cp) && j - k >= 4) {
            out.append(row, cps[k].from, cps[k].to - cps[k].from);
        } else {
            out.append(row, cps[k].from, cps[j - 1].to - cps[k].from);
        }
        k = j;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::string announcement(const std::vector<SaidRow>& said) {
    std::string out;
    for (const SaidRow& r : said) {
        const std::string text = spoken(r.text);
        if (text.empty()) continue;
        if (!out.empty()) out += '\n';
        if (r.chosen) out += "Selected: ";
        out += text;
    }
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
