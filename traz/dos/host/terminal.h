// The keyboard and the character output: the terminal, raw while a reply
// is awaited, or a byte stream.
#pragma once

#include "processes.h"

#include <termios.h>

#include <string_view>

namespace dos::host {

struct Terminal {
    int input_fd = 0;
    int output_fd = 1;
    // The terminal between a flush and the reply read after it.
    bool raw = false;
    termios cooked{};
    struct sigaction old_actions[held_count] = {};
};

void flush_keyboard(Terminal& terminal);
int read_reply_key(Terminal& terminal);
void write_text(const Terminal& terminal, std::string_view text);

}  // namespace dos::host
