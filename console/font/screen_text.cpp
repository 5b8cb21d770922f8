// Finding the text of a screen: text modes as they are, graphics modes by
// the characters of the font their pixels show.
#include "screen_text.h"

#include "cp437.h"
#include "font8x8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>

namespace console {

namespace {

constexpr int text_rows = ScreenText::rows;

// A graphics read pauses after every so many pixel rows of each pass.
constexpr int rows_between_pauses = 8;
void maybe_pause(const ReadPause& pause, int y) {
    if (pause && y % rows_between_pauses == rows_between_pauses - 1) pause();
}

// How bright a colour looks: a character darker than its ground is reverse.
int brightness(int cga) {
    const std::uint32_t rgb = cga_rgb[cga & 15];
    return static_cast<int>(((rgb >> 16) & 255) * 299 + ((rgb >> 8) & 255) * 587 + (rgb & 255) * 114);
}

bool is_reverse(int fg, int bg) { return brightness(fg) < brightness(bg); }

bool alnum(int code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// What a key names: letters, digits and the arrows.
bool word_code(int code) { return alnum(code) || (code >= 0x18 && code <= 0x1B); }

// Characters that may be found off the text grid or drawn large: those of
// words and signs, never lines and blocks (a picture's lines are pictures).
bool text_code(int code) {
    return (code > 32 && code < 127 && code != '_') || code == 0x10 || code == 0x11 || word_code(code);
}

bool pointer_code(int code) { return code == 0x10 || code == 0x11; }

// The font's patterns, eight rows in one number (row 0 in the top byte), to
// the lowest code drawn with them: plain, and emboldened. The one such table
// (glyph_for_rows reads it for the console's own character reads). A small
// table of its own (open addressing, at most 256 patterns in 1024 places) is
// as quick as a hash map and far less code in the browser's module.
class PatternTable {
public:
    PatternTable() { codes_.fill(-1); }
    // A pattern already in the table keeps the code it has.
    void add(std::uint64_t key, int code) {
        std::size_t i = slot(key);
        for (; codes_[i] >= 0; i = (i + 1) % size) {
            if (keys_[i] == key) return;
        }
        keys_[i] = key;
        codes_[i] = static_cast<std::int16_t>(code);
    }
    // The code drawn with a pattern, or -1.
    int find(std::uint64_t key) const {
        for (std::size_t i = slot(key); codes_[i] >= 0; i = (i + 1) % size) {
            if (keys_[i] == key) return codes_[i];
        }
        return -1;
    }

private:
    static constexpr int bits = 10;
    static constexpr std::size_t size = std::size_t{1} << bits;
    static std::size_t slot(std::uint64_t key) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits));
    }
    std::array<std::uint64_t, size> keys_{};
    std::array<std::int16_t, size> codes_;  // -1: a free place
};

struct Patterns {
    PatternTable plain, bold;
    // Rows 3 and 4 of every pattern: most windows of a picture are no
    // character, and are told so without a look-up.
    std::vector<bool> middles = std::vector<bool>(65536, false);
    static std::size_t middle(std::uint64_t key) { return static_cast<std::size_t>((key >> 24) & 0xFFFF); }
};

const Patterns& patterns() {
    static const Patterns p = [] {
        Patterns t;
        for (int code = 0; code < 256; ++code) {
            std::uint64_t key = 0, bold_key = 0;
            for (int line = 0; line < 8; ++line) {
                const std::uint8_t bits = font8x8[static_cast<std::size_t>(code)][static_cast<std::size_t>(line)];
                key = (key << 8) | bits;
                bold_key = (bold_key << 8) | static_cast<std::uint8_t>(bits | (bits >> 1));
            }
            t.plain.add(key, code);
            t.bold.add(bold_key, code);
            t.middles[Patterns::middle(key)] = true;
            t.middles[Patterns::middle(bold_key)] = true;
        }
        return t;
    }();
    return p;
}

}  // namespace

int glyph_for_rows(std::uint64_t rows) {
    if (rows == 0) return 32;  // a blank cell is a space, not code 0
    return patterns().plain.find(rows);
}

namespace {

// A picture of colour numbers; 16 stands for "no one colour" (a block of a
// picture scaled down that held several).
constexpr std::uint8_t mixed = 16;

struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

// For each colour, each pixel: the eight pixels from it rightwards that have
// that colour, the leftmost in bit 7.
struct Masks {
    int w = 0, h = 0;
    std::array<std::vector<std::uint8_t>, 17> of;
    std::uint8_t at(int c, int x, int y) const {
        const auto& m = of[static_cast<std::size_t>(c)];
        return m.empty() ? 0 : m[static_cast<std::size_t>(y * w + x)];
    }
};

Masks masks_of(const Image& img, const ReadPause& pause) {
    Masks m;
    m.w = img.w;
    m.h = img.h;
    std::array<bool, 17> used{};
    for (const std::uint8_t p : img.px) used[p] = true;
    for (int c = 0; c < 16; ++c) {  // "mixed" is never a character's colour
        if (!used[static_cast<std::size_t>(c)]) continue;
        auto& out = m.of[static_cast<std::size_t>(c)];
        out.assign(img.px.size(), 0);
        for (int y = 0; y < img.h; ++y) {
            unsigned bits = 0;
            for (int x = img.w - 1; x >= 0; --x) {
                bits = ((bits >> 1) | (img.at(x, y) == c ? 0x80u : 0u)) & 0xFF;
                out[static_cast<std::size_t>(y * img.w + x)] = static_cast<std::uint8_t>(bits);
            }
        }
        if (pause) pause();
    }
    return m;
}

// A character found with its top-left pixel at one place.
struct Hit {
    std::int16_t code = -1;
    std::uint8_t fg = 0, bg = 0;
    bool bold = false;
};

std::uint64_t key_at(const Masks& m, int c, int x, int y) {
    const auto& plane = m.of[static_cast<std::size_t>(c)];
    if (plane.empty()) return 0;
    const std::uint8_t* row = &plane[static_cast<std::size_t>(y * m.w + x)];
    std::uint64_t key = 0;
    for (int r = 0; r < 8; ++r, row += m.w) key = (key << 8) | *row;
    return key;
}

// The character of the font an 8x8 window shows in exactly two colours.
// The colour that is not the ground is tried as the character's first, else
// the rarer one; plain patterns before bold ones.
Hit hit_at(const Image& img, const Masks& m, int x, int y, int ground) {
    const int a = img.at(x, y);
    if (a == mixed) return {};
    const std::uint64_t key_a = key_at(m, a, x, y);
    if (key_a == ~std::uint64_t{0}) return {};  // one colour
    // The first pixel of another colour, row by row.
    const int first = std::countl_one(key_a);
    const int b = img.at(x + first % 8, y + first / 8);
    if (b == mixed) return {};
    const std::uint64_t key_b = key_at(m, b, x, y);
    if ((key_a | key_b) != ~std::uint64_t{0}) return {};  // three colours or more
    int fg = a, bg = b;
    std::uint64_t key_fg = key_a, key_bg = key_b;
    const bool a_first = b == ground || (a != ground && std::popcount(key_a) <= std::popcount(key_b));
    if (!a_first) {
        std::swap(fg, bg);
        std::swap(key_fg, key_bg);
    }
    const Patterns& p = patterns();
    auto find = [&](std::uint64_t key, int f, int g) -> Hit {
        if (!p.middles[Patterns::middle(key)]) return {};
        if (const int code = p.plain.find(key); code >= 0) {
            return {static_cast<std::int16_t>(code), static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(g), false};
        }
        if (const int code = p.bold.find(key); code >= 0) {
            return {static_cast<std::int16_t>(code), static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(g), true};
        }
        return {};
    };
    for (const auto& [key, f, g] : {std::tuple{key_fg, fg, bg}, std::tuple{key_bg, bg, fg}}) {
        if (const Hit h = find(key, f, g); h.code >= 0) return h;
    }
    // Text drawn against a line (a wall, a frame, a rule): the line along one
    // edge of the window, where the character leaves its pixels blank.
    constexpr std::uint64_t left = 0x8080808080808080, right = 0x0101010101010101;
    constexpr std::uint64_t top = 0xFF00000000000000, bottom = 0x00000000000000FF;
    for (const auto& [key, f, g] : {std::tuple{key_fg, fg, bg}, std::tuple{key_bg, bg, fg}}) {
        for (const std::uint64_t edge : {left, right, top, bottom}) {
            if ((key & edge) != edge || (key & ~edge) == 0) continue;
            if (const Hit h = find(key & ~edge, f, g); h.code >= 0 && text_code(h.code)) return h;
        }
    }
    return {};
}

struct Candidate {
    TextRun run;
    int score = 0;  // letters, digits and arrows
    bool on_grid = false;
};

// True when the w x h pixels from (x, y) are all of colour c.
bool all_of(const Masks& m, int c, int x, int y, int w, int h) {
    if (x < 0 || y < 0 || x + w > m.w || y + h > m.h) return false;
    for (int r = y; r < y + h; ++r) {
        int k = 0;
        for (; k + 8 <= w; k += 8) {
            if (m.at(c, x + k, r) != 0xFF) return false;
        }
        if (k < w && (static_cast<unsigned>(m.at(c, x + k, r)) >> (8 - (w - k))) != (0xFFu >> (8 - (w - k))))
            return false;
    }
    return true;
}

// How many sides of the frame of pixels just around a run are its ground
// (where the image has them): 4 on clear ground or in a box of its own, 3 in
// a box cut at one side.
int clear_sides(const Image& img, const TextRun& r, int bg) {
    const int x0 = r.x - 1, y0 = r.y - 1, x1 = r.x + r.width(), y1 = r.y + r.height();
    auto ok = [&](int x, int y) { return x < 0 || y < 0 || x >= img.w || y >= img.h || img.at(x, y) == bg; };
    bool top = true, bottom = true, left = true, right = true;
    for (int x = x0; x <= x1; ++x) {
        top = top && ok(x, y0);
        bottom = bottom && ok(x, y1);
    }
    for (int y = r.y; y < y1; ++y) {
        left = left && ok(x0, y);
        right = right && ok(x1, y);
    }
    return int{top} + int{bottom} + int{left} + int{right};
}

// Most blanks a run goes on over between two words.
constexpr int widest_gap = 2;

// Two letters are a word, and so is a letter in a text cell; one letter off
// the grid needs a box or clear ground round it; signs alone only count in
// text cells, standing clear, or on three sides where they are several (a
// prompt with a line of text just under it).
bool worth_keeping(const Candidate& c, const Image& full) {
    const int bg = c.run.chars[0].bg;
    if (c.score >= 2) return true;
    if (c.score == 1) return c.on_grid || clear_sides(full, c.run, bg) >= 3;
    if (!c.on_grid) return false;
    const int sides = clear_sides(full, c.run, bg);
    return sides == 4 || (sides == 3 && c.run.chars.size() >= 2 &&
                          std::all_of(c.run.chars.begin(), c.run.chars.end(),
                                      [](const FoundChar& f) { return f.code == 32 || text_code(f.code); }));
}

// The runs of characters of one size: hits at one pixel row, 8 x scale
// apart, in the same colours, blanks of their ground between them.
void collect_runs(const std::vector<Hit>& hits, const Image& full, const Masks& full_masks, int scale,
                  std::vector<Candidate>& out, const ReadPause& pause) {
    const int step = 8 * scale;
    auto close = [&](Candidate& c) {
        if (c.run.chars.empty()) return;
        if (worth_keeping(c, full)) out.push_back(std::move(c));
        c = Candidate{};
    };
    for (int y = 0; y + step <= full.h; maybe_pause(pause, y), ++y) {
        for (int phase = 0; phase < step; ++phase) {
            Candidate cur;
            int blanks = 0;
            for (int x = phase; x + step <= full.w; x += step) {
                const Hit& h = hits[static_cast<std::size_t>(y * full.w + x)];
                const bool on_grid = scale == 1 && x % 8 == 0 && y % 8 == 0;
                const bool usable = h.code >= 0 && (on_grid || text_code(h.code));
                if (usable && !cur.run.chars.empty()) {
                    const FoundChar& last = cur.run.chars.back();
                    if (last.fg != h.fg || last.bg != h.bg || cur.run.bold != h.bold) close(cur);
                }
                if (usable) {
                    if (cur.run.chars.empty()) {
                        cur.run.x = x;
                        cur.run.y = y;
                        cur.run.scale = scale;
                        cur.run.bold = h.bold;
                        cur.on_grid = on_grid;
                        blanks = 0;
                    }
                    for (; blanks > 0; --blanks) cur.run.chars.push_back({32, h.fg, h.bg, false, false});
                    cur.run.chars.push_back(
                        {static_cast<std::uint8_t>(h.code), h.fg, h.bg, is_reverse(h.fg, h.bg), false});
                    if (word_code(h.code)) ++cur.score;
                    cur.on_grid = cur.on_grid && on_grid;
                    continue;
                }
                if (!cur.run.chars.empty() && blanks < widest_gap &&
                    all_of(full_masks, cur.run.chars.back().bg, x, y, step, step)) {
                    ++blanks;
                    continue;
                }
                close(cur);
                blanks = 0;
            }
            close(cur);
        }
    }
}

// The hits in an image, at their places in the full picture.
void hits_of(const Image& img, const Masks& m, int ground, int scale, int full_w, int phase_x, int phase_y,
             std::vector<Hit>& hits, const ReadPause& pause) {
    for (int y = 0; y + 8 <= img.h; maybe_pause(pause, y), ++y) {
        for (int x = 0; x + 8 <= img.w; ++x) {
            const Hit h = hit_at(img, m, x, y, ground);
            if (h.code < 0) continue;
            const int fx = x * scale + phase_x, fy = y * scale + phase_y;
            hits[static_cast<std::size_t>(fy * full_w + fx)] = h;
        }
    }
}

// The text column nearest a run's first character (the left one of two
// equally near).
int column_of(const TextRun& r) { return (r.x + 3) / 8; }

bool overlap(const TextRun& a, const TextRun& b) {
    return a.x < b.x + b.width() && b.x < a.x + a.width() && a.y < b.y + b.height() && b.y < a.y + a.height();
}

// The runs of characters twice the font's size: the picture halved, at
// each of the four pixel phases. Only words count at this size.
void find_large(const Image& full, const Masks& full_masks, int ground, std::vector<Candidate>& found,
                const ReadPause& pause) {
    std::vector<Hit> large(full.px.size());
    for (int py = 0; py < 2; ++py) {
        for (int px = 0; px < 2; ++px) {
            Image half;
            half.w = (full.w - px) / 2;
            half.h = (full.h - py) / 2;
            half.px.resize(static_cast<std::size_t>(half.w * half.h));
            for (int y = 0; y < half.h; ++y) {
                for (int x = 0; x < half.w; ++x) {
                    const int sx = 2 * x + px, sy = 2 * y + py;
                    const std::uint8_t c = full.at(sx, sy);
                    const bool one =
                        full.at(sx + 1, sy) == c && full.at(sx, sy + 1) == c && full.at(sx + 1, sy + 1) == c;
                    half.px[static_cast<std::size_t>(y * half.w + x)] = one ? c : mixed;
                }
            }
            hits_of(half, masks_of(half, pause), ground, 2, full.w, px, py, large, pause);
        }
    }
    std::vector<Candidate> big;
    collect_runs(large, full, full_masks, 2, big, pause);
    for (Candidate& c : big) {
        if (c.score >= 2) found.push_back(std::move(c));
    }
}

// The best runs first; none may take pixels another took.
std::vector<TextRun> choose_runs(std::vector<Candidate>& found) {
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.run.chars.size() != b.run.chars.size()) return a.run.chars.size() > b.run.chars.size();
        return a.on_grid && !b.on_grid;
    });
    std::vector<TextRun> chosen;
    for (Candidate& c : found) {
        if (std::none_of(chosen.begin(), chosen.end(), [&](const TextRun& r) { return overlap(r, c.run); })) {
            chosen.push_back(std::move(c.run));
        }
    }
    return chosen;
}

// Each run on its text row and columns, its characters in the cells.
void place_runs(std::vector<TextRun>& chosen, const Image& full, ScreenText& t) {
    // The picture without the text: what a row would show besides it.
    Image rest = full;
    for (const TextRun& r : chosen) {
        for (int y = r.y; y < r.y + r.height(); ++y) {
            std::fill_n(&rest.px[static_cast<std::size_t>(y * rest.w + r.x)], r.width(), r.chars[0].bg);
        }
    }

    // Runs whose middles are within a few pixel rows of each other are one
    // line of text; each line goes to the text row nearest its middle, or
    // to the other row it crosses when that one holds less of the picture
    // (so text just above a rule does not stand in the rule's row).
    std::sort(chosen.begin(), chosen.end(), [](const TextRun& a, const TextRun& b) {
        const int ca = a.y + a.height() / 2, cb = b.y + b.height() / 2;
        return ca != cb ? ca < cb : a.x < b.x;
    });
    const int cols = t.columns;
    std::vector<bool> taken(static_cast<std::size_t>(cols * text_rows), false);
    std::size_t i = 0;
    while (i < chosen.size()) {
        const int middle = chosen[i].y + chosen[i].height() / 2;
        std::size_t end = i + 1;
        while (end < chosen.size() && chosen[end].y + chosen[end].height() / 2 - middle <= 3) ++end;
        const int near_row = std::clamp(middle / 8, 0, text_rows - 1);
        const int other_row = std::clamp(middle % 8 < 4 ? near_row - 1 : near_row + 1, 0, text_rows - 1);
        auto cost = [&](int row) {
            int clash = 0, picture = 0;
            for (std::size_t k = i; k < end; ++k) {
                const TextRun& r = chosen[k];
                const int c0 = column_of(r);
                for (int c = c0; c < std::min(cols, c0 + static_cast<int>(r.chars.size()) * r.scale); ++c) {
                    if (taken[static_cast<std::size_t>(row * cols + c)]) ++clash;
                    for (int y = row * 8; y < row * 8 + 8 && y < rest.h; ++y) {
                        for (int x = c * 8; x < c * 8 + 8; ++x) {
                            if (rest.at(x, y) != r.chars[0].bg) ++picture;
                        }
                    }
                }
            }
            return std::pair{clash, picture};
        };
        const auto near_cost = cost(near_row), other_cost = cost(other_row);
        const int row = other_row != near_row && other_cost < near_cost ? other_row : near_row;
        for (std::size_t k = i; k < end; ++k) {
            TextRun& r = chosen[k];
            r.row = row;
            r.col = column_of(r);
            for (std::size_t n = 0; n < r.chars.size(); ++n) {
                const int c = r.col + static_cast<int>(n) * r.scale;
                for (int k2 = 0; k2 < r.scale && c + k2 < cols; ++k2) {
                    const auto at = static_cast<std::size_t>(row * cols + c + k2);
                    if (taken[at]) continue;
                    taken[at] = true;
                    FoundChar ch = r.chars[n];
                    if (k2 > 0) {
                        ch.code = 32;
                        ch.covered = true;
                    }
                    t.cells[at] = ch;
                }
            }
        }
        i = end;
    }
}

void read_graphics(const Frame& f, ScreenText& t, const ReadPause& pause) {
    Image full;
    full.w = f.width;
    full.h = f.height;
    full.px.resize(f.pixels.size());
    std::array<int, 16> count{};
    for (std::size_t i = 0; i < full.px.size(); ++i) {
        full.px[i] = f.pixels[i] & 15;
        ++count[full.px[i]];
    }
    const int ground = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
    const Masks full_masks = masks_of(full, pause);

    std::vector<Candidate> found;
    std::vector<Hit> hits(full.px.size());
    hits_of(full, full_masks, ground, 1, full.w, 0, 0, hits, pause);
    collect_runs(hits, full, full_masks, 1, found, pause);
    find_large(full, full_masks, ground, found, pause);
    std::vector<TextRun> chosen = choose_runs(found);
    place_runs(chosen, full, t);
    t.runs = std::move(chosen);
}

void read_text(const Frame& f, ScreenText& t) {
    for (std::size_t i = 0; i < t.cells.size(); ++i) {
        const TextCell& c = f.cells[i];
        t.cells[i] = {c.ch, c.fg, c.bg, is_reverse(c.fg, c.bg), false};
    }
}

// Marks: pointer characters, and the one stretch of words on a ground
// other than the screen's (a bar), when there is exactly one.
void find_marks(ScreenText& t) {
    std::array<int, 16> grounds{};
    for (const FoundChar& c : t.cells) ++grounds[c.bg & 15];
    const int ground = static_cast<int>(std::max_element(grounds.begin(), grounds.end()) - grounds.begin());
    std::vector<Mark> bars;
    for (int r = 0; r < text_rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            const FoundChar& ch = t.at(r, c);
            if (pointer_code(ch.code) && ch.fg != ch.bg) t.marks.push_back({Mark::Kind::pointer, r, c, 1});
        }
        int c = 0;
        while (c < t.columns) {
            const int bg = t.at(r, c).bg;
            int end = c, words = 0;
            while (end < t.columns && t.at(r, end).bg == bg) {
                if (alnum(t.at(r, end).code) && t.at(r, end).fg != bg) ++words;
                ++end;
            }
            if (bg != ground && words >= 2) {
                int first = c, last = end - 1;
                while (t.at(r, first).code == 32 || t.at(r, first).code == 0) ++first;
                while (t.at(r, last).code == 32 || t.at(r, last).code == 0) --last;
                bars.push_back({Mark::Kind::bar, r, first, last - first + 1});
            }
            c = end;
        }
    }
    if (bars.size() == 1) t.marks.push_back(bars[0]);
}

}  // namespace

std::string ScreenText::row_text(int row) const {
    std::string line;
    std::size_t keep = 0;
    if (row < 0 || row >= rows) return line;
    for (int c = 0; c < columns; ++c) {
        const FoundChar& ch = at(row, c);
        if (ch.covered) continue;
        if (ch.code == 0 || ch.code == 32 || ch.code == 255) {
            line += ' ';
            continue;
        }
        line += utf8_encode(cp437_to_unicode(ch.code));
        keep = line.size();
    }
    line.resize(keep);
    return line;
}

int ScreenText::selected_row() const {
    if (marks.empty()) return -1;
    const int row = marks[0].row;
    for (const Mark& m : marks) {
        if (m.row != row) return -1;
    }
    return row;
}

ScreenText read_screen(const Frame& f, const ReadPause& pause) {
    ScreenText t;
    t.columns = f.columns == 40 ? 40 : 80;
    t.cells.assign(static_cast<std::size_t>(t.columns * text_rows), FoundChar{});
    if (!f.cells.empty()) {
        if (f.cells.size() != t.cells.size() || f.columns != t.columns) return t;
        read_text(f, t);
    } else {
        t.graphics = true;
        if (f.height != 200 || (f.width != 320 && f.width != 640) ||
            f.pixels.size() != static_cast<std::size_t>(f.width) * 200 || f.width / 8 != t.columns) {
            return t;
        }
        std::array<int, 16> count{};
        for (const std::uint8_t p : f.pixels) ++count[p & 15];
        const auto ground = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
        for (FoundChar& c : t.cells) c = {32, ground, ground, false, false};
        read_graphics(f, t, pause);
    }
    find_marks(t);
    return t;
}

}  // namespace console
