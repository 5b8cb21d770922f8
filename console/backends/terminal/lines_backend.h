// The line mode: the screen's text written as plain lines, as the font's
// announcer has them (each row that changed, once, in row order, after the
// screen has been still for a moment; a new page whole), with no cursor
// addressing and no colour; keys read as in the terminal back-end. What a
// terminal screen reader or a braille display follows, and what a pipe or a
// log gets.
#pragma once

#include "announcer.h"

#include <console_backend>

#include <memory>

namespace console {

struct LinesOptions {
    int in_fd = 0;      // keys: a terminal (set to raw keys), or any bytes (a pipe of keys)
    int out_fd = 1;     // the lines: a terminal, a pipe or a file
    bool sound = true;  // play the speaker when there is a sound device
    bool mute = false;
    double escape_timeout_ms = 50;                          // a lone Esc is the Esc key after this long
    AnnouncePacing pacing{.still = 250, .patience = 5000};  // a key answered within a third of a second
};

// The back-end, or nullptr with a message on standard error. A terminal on
// in_fd is set to raw keys at once and restored when the back-end is
// destroyed, on finish, and on every signal that ends the process. Keys
// that are not from a terminal are typed one at a time, each once the
// program waits for a key and the screen's text has been written; when they
// run out, the run ends at the next wait for a key, as a key script's does.
std::unique_ptr<Backend> make_lines_backend(const LinesOptions& options);

}  // namespace console
