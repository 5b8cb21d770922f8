// The one reader of a terminal's (or a pipe's) input for the cells and the
// line mode: the bytes not yet parsed, the moment the last of them came,
// and the flush rule: an escape sequence cut off at the end waits for the
// rest until the escape timeout has passed since the last byte, or the
// input has ended, and is then read as the keys it holds (a lone Esc is the
// Esc key).
#pragma once

#include "term_input.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console::term {

class InputReader {
public:
    using Clock = std::chrono::steady_clock;

    // `text_lines`: the bytes are lines of text (keys from a pipe): a line
    // feed, or a carriage return and a line feed, is Enter, as a carriage
    // return is (a terminal's Enter); a terminal would send a line feed for
    // Ctrl-J.
    explicit InputReader(double escape_timeout_ms, bool text_lines = false)
        : timeout_(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double, std::milli>(escape_timeout_ms))),
          text_lines_(text_lines) {}

    // Reads what `fd` holds now, at most `most` bytes, without waiting: the
    // count read (0: nothing yet), or -1 when the input has ended (its end
    // or an error); from then on it is not read again.
    long read(int fd, std::size_t most);
    // Bytes that came at `at` (what read() reads, and tests).
    void add(std::string_view bytes, Clock::time_point at);
    // The input has ended: what waits is read as it stands.
    void end() { ended_ = true; }
    bool ended() const { return ended_; }

    // True while bytes wait to be parsed (an unfinished escape sequence).
    bool waiting() const { return !bytes_.empty(); }
    // When the bytes waiting are read as they stand.
    Clock::time_point flush_at() const { return last_byte_ + timeout_; }

    // The events of the bytes read so far; an unfinished sequence at the end
    // stays until the flush rule takes it.
    std::vector<InputEvent> take(Clock::time_point now);

private:
    Clock::duration timeout_;
    bool text_lines_;
    std::string bytes_;
    Clock::time_point last_byte_{};
    bool after_cr_ = false;  // the last byte of text lines was a carriage return
    bool ended_ = false;
};

}  // namespace console::term
