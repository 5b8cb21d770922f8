// What a reader of the screen's text is told, and when: the one rule of the
// terminal's line mode (the rows written as lines) and of the page's live
// region (the rows said as one announcement). Pure: times are given, in any
// unit of a clock that does not go back (the pacing in the same unit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace console {

struct AnnouncePacing {
    // The screen's text is said once it has been still this long, so that
    // text drawn bit by bit, or a row typed into, is said once.
    double still = 300;
    // While at most this many rows keep changing (a counter: changing
    // again and again, for `still` at least), the rows above them are said
    // once each has been still for `still`; more rows moving is a moving
    // picture, said only once it stands still.
    int moving_rows = 2;
    // A screen that never comes to rest gets the rows that have been still
    // this long said without the others.
    double patience = 1500;
};

// One row said: its number (from 0), its text, and whether it marks the
// screen's choice.
struct SaidRow {
    int row = 0;
    std::string text;
    bool chosen = false;
    bool operator==(const SaidRow&) const = default;
};

// Follows the rows shown and says which ones to tell: each row that differs
// from what was last said for it, in the order of the rows, once the
// screen (or that row, see AnnouncePacing) has been still. A screen that
// changed as a whole (a new page: most of its rows with text differ from
// what was said, and most of what was said is gone) is said whole, every
// row with text, those that happen to read as before too. A row that became blank is not said; a row that
// changed and changed back is not either; rows that scrolled up are not
// said again. A row that became one of the screen's marked choices counts
// as changed, so that moving the choice says the row chosen. Text typed at
// the cursor, when nothing else changed, waits until the line is done (the
// cursor leaves the row, or the screen answers), so that a slow typist's
// line is said once.
class Announcer {
public:
    explicit Announcer(AnnouncePacing pacing = {}) : pacing_(pacing) {}

    // The rows on the screen at `now` (fewer than 25 count as blank below),
    // the rows that mark the screen's choice (bit r for row r, from 0) and
    // the cursor's row (from 0; -1: none).
    void show(const std::vector<std::string>& rows, double now, std::uint32_t chosen = 0, int cursor_row = -1);

    // The rows due at `now`, in row order; they then count as said.
    std::vector<SaidRow> due_rows(double now);
    // Their texts, blank rows left out.
    std::vector<std::string> due(double now);

    // Every row not yet said, at once (the run ends).
    std::vector<std::string> flush();

    // True when the screen has been still for the moment and every row of
    // it is said: what the screen asks has been told.
    bool settled(double now) const;

    // True when every row but `row` (from 0) is said: the reader has the
    // screen but for the row being typed into.
    bool said_apart_from(int row);

private:
    std::vector<SaidRow> take(const std::vector<bool>& which, bool whole);
    void follow_scrolling();
    // Most rows with text differ from what was said for them.
    bool new_page() const;
    // A row became a marked choice since the last time it was said.
    std::uint32_t chosen_due() const { return shown_chosen_ & ~said_chosen_; }
    // Only the cursor's row differs from what was said, by text added or
    // taken away at the end of the text said there.
    bool only_typing() const;

    AnnouncePacing pacing_;
    std::vector<std::string> shown_ = std::vector<std::string>(25);
    std::vector<std::string> said_ = std::vector<std::string>(25);
    std::vector<double> changed_at_ = std::vector<double>(25, 0);
    // Since when each row has changed with no rest of `still` between, and
    // how often.
    std::vector<double> moving_since_ = std::vector<double>(25, 0);
    std::vector<int> run_changes_ = std::vector<int>(25, 0);
    double screen_changed_at_ = 0;
    std::uint32_t shown_chosen_ = 0, said_chosen_ = 0;
    int cursor_row_ = -1;
};

}  // namespace console
