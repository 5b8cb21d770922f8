#include "line_mode.h"

namespace console::lines {

void RowWriter::show(const std::vector<std::string>& now_rows, double now_ms, int selected, int cursor_row) {
    cursor_row_ = cursor_row;
    if (selected < -1 || selected >= static_cast<int>(shown_.size())) selected = -1;
    if (selected != shown_selected_) {
        shown_selected_ = selected;
        if (selected >= 0) changed_at_[static_cast<std::size_t>(selected)] = now_ms;
        screen_changed_at_ = now_ms;
    }
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        const std::string& row = r < now_rows.size() ? now_rows[r] : std::string();
        if (row == shown_[r]) continue;
        shown_[r] = row;
        changed_at_[r] = now_ms;
        screen_changed_at_ = now_ms;
    }
}

bool RowWriter::only_typing() const {
    if (cursor_row_ < 0 || cursor_row_ >= static_cast<int>(shown_.size()) || selection_due()) return false;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (static_cast<int>(r) != cursor_row_ && shown_[r] != written_[r]) return false;
    }
    const std::string& now = shown_[static_cast<std::size_t>(cursor_row_)];
    const std::string& was = written_[static_cast<std::size_t>(cursor_row_)];
    // A row written with nothing in it is no line typed into: a new prompt.
    return !was.empty() && now != was && (now.starts_with(was) || was.starts_with(now));
}

std::vector<std::string> RowWriter::due(double now_ms) {
    follow_scrolling();
    if (only_typing()) return {};
    std::vector<bool> which(shown_.size(), false);
    const bool still = now_ms - screen_changed_at_ >= pacing_.still_ms;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        which[r] = still || now_ms - changed_at_[r] >= pacing_.patience_ms;
    }
    return take(which);
}

bool RowWriter::settled(double now_ms) const {
    return now_ms - screen_changed_at_ >= pacing_.still_ms && shown_ == written_ && !selection_due();
}

bool RowWriter::written_apart_from(int row) {
    follow_scrolling();
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (static_cast<int>(r) != row && shown_[r] != written_[r]) return false;
    }
    return !selection_due() || shown_selected_ == row;
}

std::vector<std::string> RowWriter::flush() { return take(std::vector<bool>(shown_.size(), true)); }

// A screen that scrolled, whole or in part (a list in a window of it),
// holds what was written, higher up: the reader has those rows already.
// Among the rows that are not as written, the shift under which most of
// them (two at least, so that one line met again is no scroll) stand
// written a few rows lower counts as a scroll of them.
void RowWriter::follow_scrolling() {
    const int n = static_cast<int>(shown_.size());
    auto moved = [&](int r) {
        return !shown_[static_cast<std::size_t>(r)].empty() &&
               shown_[static_cast<std::size_t>(r)] != written_[static_cast<std::size_t>(r)];
    };
    auto standing = [&](int k) {
        int count = 0;
        for (int r = 0; r + k < n; ++r)
            count += moved(r) && shown_[static_cast<std::size_t>(r)] == written_[static_cast<std::size_t>(r + k)];
        return count;
    };
    int best_k = 0, best = 1;
    for (int k = 1; k < n; ++k) {
        if (const int m = standing(k); m > best) best = m, best_k = k;
    }
    if (best_k == 0) return;
    std::vector<std::string> was = written_;
    for (int r = 0; r + best_k < n; ++r) {
        const auto i = static_cast<std::size_t>(r);
        if (moved(r) && shown_[i] == was[i + static_cast<std::size_t>(best_k)]) written_[i] = shown_[i];
    }
}

std::vector<std::string> RowWriter::take(const std::vector<bool>& which) {
    follow_scrolling();
    std::vector<std::string> out;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        const bool chosen = selection_due() && static_cast<int>(r) == shown_selected_;
        if (!which[r] || (shown_[r] == written_[r] && !chosen)) continue;
        written_[r] = shown_[r];
        if (chosen) written_selected_ = shown_selected_;
        if (shown_[r].find_first_not_of(' ') != std::string::npos) out.push_back(shown_[r]);
    }
    return out;
}

}  // namespace console::lines
