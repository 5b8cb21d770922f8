// The line mode's decisions: which rows of the screen's text to write when.
// Pure: times are given, in milliseconds of any clock that does not go back.
#pragma once

#include <string>
#include <vector>

namespace console::lines {

struct Pacing {
    // The screen's text is written once it has been still this long, so
    // that text drawn bit by bit, or a row typed into, is written once.
    double still_ms = 300;
    // A screen that never comes to rest (a counter, a scrolling row) gets
    // the rows that have been still this long written without the others.
    double patience_ms = 1500;
};

// Follows the rows shown and says which ones to write: each row that
// differs from what was last written for it, in the order of the rows, once
// the screen (or that row, see Pacing) has been still. A row that became
// blank is not written; a row that changed and changed back is not either;
// rows that scrolled up are not written again. A row that became the
// screen's one marked choice counts as changed, so that moving the choice
// writes the row chosen. Text typed at the cursor, when nothing else
// changed, waits until the line is done (the cursor leaves the row, or the
// screen answers), so that a slow typist's line is written once.
class RowWriter {
public:
    explicit RowWriter(Pacing pacing = {}) : pacing_(pacing) {}

    // The rows on the screen at now_ms (fewer than 25 count as blank below),
    // the row of the choice the screen marks and the cursor's row (from 0;
    // -1: none).
    void show(const std::vector<std::string>& rows, double now_ms, int selected = -1, int cursor_row = -1);

    // The rows due at now_ms, in row order; they then count as written.
    std::vector<std::string> due(double now_ms);

    // Every row not yet written, at once (the run ends).
    std::vector<std::string> flush();

    // True when the screen has been still for the moment and every row of
    // it is written: what the screen asks has been said.
    bool settled(double now_ms) const;

    // True when every row but `row` (from 0) is written: the reader has the
    // screen but for the row being typed into.
    bool written_apart_from(int row);

private:
    std::vector<std::string> take(const std::vector<bool>& which);
    void follow_scrolling();
    // The marked choice moved to a row since the last write.
    bool selection_due() const { return shown_selected_ >= 0 && shown_selected_ != written_selected_; }
    // Only the cursor's row differs from what was written, by text added or
    // taken away at the end of the text written there.
    bool only_typing() const;

    Pacing pacing_;
    std::vector<std::string> shown_ = std::vector<std::string>(25);
    std::vector<std::string> written_ = std::vector<std::string>(25);
    std::vector<double> changed_at_ = std::vector<double>(25, 0);
    double screen_changed_at_ = 0;
    int shown_selected_ = -1, written_selected_ = -1;
    int cursor_row_ = -1;
};

}  // namespace console::lines
