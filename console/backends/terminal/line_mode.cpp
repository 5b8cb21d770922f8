#include "line_mode.h"

#include "cp437.h"
#include "term_screen.h"

#include <algorithm>

namespace console::lines {

namespace {

constexpr int rows = 25;

void cut_trailing_blanks(std::string& s) { s.erase(s.find_last_not_of(' ') + 1); }

}  // namespace

std::vector<std::string> frame_rows(const Frame& frame) {
    std::vector<std::string> out(rows);
    const int cols = frame.columns;
    if (!frame.cells.empty()) {
        if (cols <= 0 || frame.cells.size() < static_cast<std::size_t>(cols * rows)) return out;
        for (int r = 0; r < rows; ++r) {
            std::string& line = out[static_cast<std::size_t>(r)];
            for (int c = 0; c < cols; ++c) {
                const std::uint8_t code = frame.cells[static_cast<std::size_t>(r * cols + c)].ch;
                if (code == 0 || code == 32 || code == 255) {
                    line += ' ';
                } else {
                    line += utf8_encode(cp437_to_unicode(code));
                }
            }
            cut_trailing_blanks(line);
        }
        return out;
    }
    // A graphics mode: the characters its cells show, one cell a character.
    if (frame.width <= 0 || frame.pixels.size() < static_cast<std::size_t>(frame.width) * 200) return out;
    const int across = frame.width / 8;
    term::Layout one{true, 1, 1, 0, 0, across, rows};
    const term::Grid g = term::compose(frame, one, across, rows);
    for (int r = 0; r < rows; ++r) {
        std::string& line = out[static_cast<std::size_t>(r)];
        for (int c = 0; c < across; ++c) {
            const char32_t ch = g.at(c, r).ch;
            // Cells that show no character are half blocks of pixels.
            line += ch == U'\u2580' ? std::string(" ") : utf8_encode(ch);
        }
        cut_trailing_blanks(line);
    }
    return out;
}

void RowWriter::show(const std::vector<std::string>& now_rows, double now_ms) {
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        const std::string& row = r < now_rows.size() ? now_rows[r] : std::string();
        if (row == shown_[r]) continue;
        shown_[r] = row;
        changed_at_[r] = now_ms;
        screen_changed_at_ = now_ms;
    }
}

std::vector<std::string> RowWriter::due(double now_ms) {
    std::vector<bool> which(shown_.size(), false);
    const bool still = now_ms - screen_changed_at_ >= pacing_.still_ms;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        which[r] = still || now_ms - changed_at_[r] >= pacing_.patience_ms;
    }
    return take(which);
}

bool RowWriter::settled(double now_ms) const {
    return now_ms - screen_changed_at_ >= pacing_.still_ms && shown_ == written_;
}

bool RowWriter::written_apart_from(int row) {
    follow_scrolling();
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (static_cast<int>(r) != row && shown_[r] != written_[r]) return false;
    }
    return true;
}

std::vector<std::string> RowWriter::flush() { return take(std::vector<bool>(shown_.size(), true)); }

// A screen that scrolled holds what was written, higher up: the reader has
// those rows already. The shift under which most of the written rows with
// text stand on the screen again, if it beats none.
void RowWriter::follow_scrolling() {
    const int n = static_cast<int>(shown_.size());
    auto standing = [&](int k) {
        int count = 0;
        for (int r = 0; r + k < n; ++r) {
            const auto& row = shown_[static_cast<std::size_t>(r)];
            count += !row.empty() && row == written_[static_cast<std::size_t>(r + k)];
        }
        return count;
    };
    int best_k = 0, best = standing(0);
    for (int k = 1; k < n; ++k) {
        if (const int m = standing(k); m > best) best = m, best_k = k;
    }
    if (best_k == 0) return;
    // Rows that stayed where they were (a status row below the scrolling
    // ones) stay written too.
    std::vector<std::string> shifted(written_.begin() + best_k, written_.end());
    shifted.resize(written_.size());
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (shown_[r] != written_[r]) written_[r] = std::move(shifted[r]);
    }
}

std::vector<std::string> RowWriter::take(const std::vector<bool>& which) {
    follow_scrolling();
    std::vector<std::string> out;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (!which[r] || shown_[r] == written_[r]) continue;
        written_[r] = shown_[r];
        if (shown_[r].find_first_not_of(' ') != std::string::npos) out.push_back(shown_[r]);
    }
    return out;
}

}  // namespace console::lines
