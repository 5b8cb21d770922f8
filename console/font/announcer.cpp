#include "announcer.h"

#include <algorithm>

namespace console {

namespace {

bool has_text(const std::string& row) { return row.find_first_not_of(' ') != std::string::npos; }

// A row that changed this often with no rest between is a counter, not
// text being drawn in a step or two.
constexpr int counter_changes = 4;

}  // namespace

void Announcer::show(const std::vector<std::string>& now_rows, double now, std::uint32_t chosen, int cursor_row) {
    cursor_row_ = cursor_row;
    chosen &= (1u << shown_.size()) - 1;
    if (chosen != shown_chosen_) {
        for (std::size_t r = 0; r < shown_.size(); ++r) {
            if ((chosen & ~shown_chosen_) & (1u << r)) changed_at_[r] = now;
        }
        shown_chosen_ = chosen;
        screen_changed_at_ = now;
    }
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        const std::string& row = r < now_rows.size() ? now_rows[r] : std::string();
        if (row == shown_[r]) continue;
        shown_[r] = row;
        if (now - changed_at_[r] >= pacing_.still) {
            moving_since_[r] = now;
            run_changes_[r] = 0;
        }
        ++run_changes_[r];
        changed_at_[r] = now;
        screen_changed_at_ = now;
    }
}

bool Announcer::only_typing() const {
    if (cursor_row_ < 0 || cursor_row_ >= static_cast<int>(shown_.size()) || chosen_due() != 0) return false;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (static_cast<int>(r) != cursor_row_ && shown_[r] != said_[r]) return false;
    }
    const std::string& now = shown_[static_cast<std::size_t>(cursor_row_)];
    const std::string& was = said_[static_cast<std::size_t>(cursor_row_)];
    // A row said with nothing in it is no line typed into: a new prompt.
    return !was.empty() && now != was && (now.starts_with(was) || was.starts_with(now));
}

// Two rows at least, and more than half of the rows with text, and what
// was said is replaced, most of it, not added to: a question that follows
// another on the same places, whose first answers happen to read as the
// last one's, is still a new page; an answer added under a command is not.
bool Announcer::new_page() const {
    int with_text = 0, changed = 0, had_text = 0, replaced = 0;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        const bool differs = shown_[r] != said_[r];
        if (has_text(said_[r])) {
            ++had_text;
            replaced += differs;
        }
        if (!has_text(shown_[r])) continue;
        ++with_text;
        changed += differs;
    }
    return changed >= 2 && 2 * changed > with_text && 2 * replaced > had_text;
}

std::vector<SaidRow> Announcer::due_rows(double now) {
    follow_scrolling();
    if (only_typing()) return {};
    std::vector<bool> which(shown_.size(), true);
    if (now - screen_changed_at_ >= pacing_.still) return take(which, new_page());
    // The screen moves: a few rows that keep changing (a counter) hold
    // back only themselves and the rows below them, which are said after
    // them, in reading order; unless the screen is a new page still being
    // drawn. Rows that only just changed are text being drawn: the rest of
    // it waits for them. A moving picture holds back all but what waited long.
    int moving = 0;
    bool counting = true;
    std::size_t first_moving = shown_.size();
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (now - changed_at_[r] >= pacing_.still) continue;
        ++moving;
        counting = counting && run_changes_[r] >= counter_changes && now - moving_since_[r] >= pacing_.still;
        first_moving = std::min(first_moving, r);
    }
    const bool few = moving <= pacing_.moving_rows && counting && !new_page();
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        const double still_for = now - changed_at_[r];
        which[r] = still_for >= pacing_.patience || (few && r < first_moving && still_for >= pacing_.still);
    }
    return take(which, false);
}

std::vector<std::string> Announcer::due(double now) {
    std::vector<std::string> out;
    for (SaidRow& r : due_rows(now)) out.push_back(std::move(r.text));
    return out;
}

bool Announcer::settled(double now) const {
    return now - screen_changed_at_ >= pacing_.still && shown_ == said_ && chosen_due() == 0;
}

bool Announcer::said_apart_from(int row) {
    follow_scrolling();
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        if (static_cast<int>(r) != row && shown_[r] != said_[r]) return false;
    }
    const std::uint32_t bit = row >= 0 && row < static_cast<int>(shown_.size()) ? 1u << row : 0;
    return (chosen_due() & ~bit) == 0;
}

std::vector<std::string> Announcer::flush() {
    std::vector<std::string> out;
    for (SaidRow& r : take(std::vector<bool>(shown_.size(), true), false)) out.push_back(std::move(r.text));
    return out;
}

// A screen that scrolled, whole or in part (a list in a window of it),
// holds what was said, higher up: the reader has those rows already.
// Among the rows that are not as said, the shift under which most of them
// (two at least, so that one line met again is no scroll) stand said a few
// rows lower counts as a scroll of them.
void Announcer::follow_scrolling() {
    const int n = static_cast<int>(shown_.size());
    auto moved = [&](int r) {
        return !shown_[static_cast<std::size_t>(r)].empty() &&
               shown_[static_cast<std::size_t>(r)] != said_[static_cast<std::size_t>(r)];
    };
    auto standing = [&](int k) {
        int count = 0;
        for (int r = 0; r + k < n; ++r)
            count += moved(r) && shown_[static_cast<std::size_t>(r)] == said_[static_cast<std::size_t>(r + k)];
        return count;
    };
    int best_k = 0, best = 1;
    for (int k = 1; k < n; ++k) {
        if (const int m = standing(k); m > best) best = m, best_k = k;
    }
    if (best_k == 0) return;
    std::vector<std::string> was = said_;
    for (int r = 0; r + best_k < n; ++r) {
        const auto i = static_cast<std::size_t>(r);
        if (moved(r) && shown_[i] == was[i + static_cast<std::size_t>(best_k)]) said_[i] = shown_[i];
    }
}

std::vector<SaidRow> Announcer::take(const std::vector<bool>& which, bool whole) {
    follow_scrolling();
    // A mark taken away and put back before anything was said is no change.
    said_chosen_ &= shown_chosen_;
    const std::uint32_t newly_chosen = chosen_due();
    std::vector<SaidRow> out;
    for (std::size_t r = 0; r < shown_.size(); ++r) {
        const std::uint32_t bit = 1u << r;
        const bool text = has_text(shown_[r]);
        if (!which[r] || (shown_[r] == said_[r] && (newly_chosen & bit) == 0 && !(whole && text))) continue;
        said_[r] = shown_[r];
        said_chosen_ |= newly_chosen & bit;
        if (text) out.push_back({static_cast<int>(r), shown_[r], (shown_chosen_ & bit) != 0});
    }
    return out;
}

}  // namespace console
