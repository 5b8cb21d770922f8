// The screen as rows of text for assistive technology: what the page keeps
// beside its canvas (one element a row) and announces when it changed. The
// text is the shared finder's (screen_text.h); this adds which rows mark
// the screen's choice and when the rows have settled. Pure; builds natively
// too, where it is tested.
#pragma once

#include "announcer.h"
#include "screen_text.h"

#include <console_backend>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace console {

inline constexpr int screen_rows_count = 25;

struct ScreenRows {
    // Each row's text in UTF-8, trailing blanks dropped: a text mode's
    // characters as the text dump writes them; in graphics modes the
    // characters the finder found (the cursor's underline set aside), a
    // blank where it found none.
    std::array<std::string, screen_rows_count> text;
    // Bit r-1 set: row r marks the screen's choice (see screen_rows).
    std::uint32_t selected = 0;
    bool operator==(const ScreenRows&) const = default;
};

// The rows of a frame. A row of a text mode marks a choice when it holds a
// pointer (the triangles ► and ◄) or text in reverse video (a dark
// character on a lighter background that is not the screen's own), and it
// is an item of a list: its text starts in the column where two other
// rows' texts start. A screen that so marks one or two items marks its
// choice; a mark on more items is only a style and selects nothing.
// Pointers win over reverse video. A graphics picture marks no choice: its
// bars and inverted words are drawings (the menu's title plays them).
ScreenRows screen_rows(const Frame& frame, const ReadPause& pause = {});

// The rows said, as one announcement: each as a reader speaks it (its
// blanks run together, a long run of one symbol, a bar of blocks or a
// rule, as one), a choice with "Selected: " in front, one a line.
std::string announcement(const std::vector<SaidRow>& said);

// Follows the rows from frame to frame: says when they changed, and when
// they have then stood still for settle_frames frames. A text mode's rows
// are read at every frame. Reading a graphics picture costs milliseconds,
// so it is read again only when more than the cursor's underline changed,
// at most every read_frames frames while it keeps changing, and at once
// when it stands still: the rows are the picture's whenever it is still,
// and a moment behind it while it moves.
class ScreenRowsFeed {
public:
    explicit ScreenRowsFeed(int settle_frames, int read_frames = 1)
        : settle_frames_(settle_frames), read_frames_(read_frames) {}

    struct Step {
        bool changed = false;  // the rows differ from the last frame's
        bool settled = false;  // unchanged for settle_frames since they last changed
    };
    // One presented frame; `changed` as the core says (false: the same picture).
    Step frame(const Frame& frame, bool changed);
    // Something happened that may change the screen (a key): the rows
    // settle again settle_frames after it, changed or not.
    void touch() { still_ = 0; }
    // Reads a picture left unread now (a dump is written of it); true when
    // the rows changed.
    bool catch_up();
    // Called while a graphics picture is read (see read_screen).
    void set_pause(ReadPause pause) { pause_ = std::move(pause); }

    const ScreenRows& rows() const { return rows_; }
    // The frames seen so far.
    long frames() const { return frames_; }

private:
    bool read(const Frame& frame);

    int settle_frames_;
    int read_frames_;
    long frames_ = 0;
    long read_at_ = 0;  // the frame of the last graphics read
    ScreenRows rows_;
    bool have_rows_ = false;
    int still_ = -1;               // frames since the rows changed; -1 once settled
    Frame read_;                   // the graphics picture last read, the cursor's underline apart
    std::optional<Frame> unread_;  // a graphics picture changed since, not read yet
    ReadPause pause_;
};

}  // namespace console
