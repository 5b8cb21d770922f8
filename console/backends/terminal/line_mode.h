// The line mode's decisions: the text rows of a frame, and which of them to
// write when. Pure: times are given, in milliseconds of any clock that does
// not go back.
#pragma once

#include <console_backend>

#include <string>
#include <vector>

namespace console::lines {

// The 25 text rows of a frame as UTF-8, trailing blanks cut: the cells of a
// text mode, and the characters found in a graphics mode (a blank where none
// is found).
std::vector<std::string> frame_rows(const Frame& frame);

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
// rows that scrolled up are not written again.
class RowWriter {
public:
    explicit RowWriter(Pacing pacing = {}) : pacing_(pacing) {}

    // The rows on the screen at now_ms (fewer than 25 count as blank below).
    void show(const std::vector<std::string>& rows, double now_ms);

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

    Pacing pacing_;
    std::vector<std::string> shown_ = std::vector<std::string>(25);
    std::vector<std::string> written_ = std::vector<std::string>(25);
    std::vector<double> changed_at_ = std::vector<double>(25, 0);
    double screen_changed_at_ = 0;
};

}  // namespace console::lines
