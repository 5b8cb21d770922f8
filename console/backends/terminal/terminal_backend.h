// The terminal back-end: the display as characters and colours in a text
// terminal (over SSH, in a container, on a text console), keys from the
// terminal's input, the speaker on the sound device when there is one.
#pragma once

#include <console_backend>

#include <memory>
#include <string>

namespace console {

struct TerminalOptions {
    int in_fd = 0;     // the terminal: keys come from here
    int out_fd = 1;    // and the picture goes here
    std::string term;  // TERM and COLORTERM, for the colour depth
    std::string colorterm;
    bool in_multiplexer = false;  // $TMUX or $STY set: inside tmux or screen whatever TERM says
    bool sound = true;            // play the speaker when there is a sound device
    bool mute = false;
    bool ask_terminal = true;       // ask the terminal which protocols it offers
    double escape_timeout_ms = 50;  // a lone Esc is the Esc key after this long
};

// TERM, COLORTERM, TMUX and STY taken from the environment, the rest as given.
TerminalOptions terminal_options_from_environment(TerminalOptions options = {});

// The back-end, or nullptr with the reason in why_not: in_fd and out_fd
// are not a terminal, or TERM says it takes no cursor sequences (dumb, or
// not set). It sets the terminal up at once (alternate screen, raw keys) and
// restores it when it is destroyed, on finish, and on every signal that ends
// the process.
std::unique_ptr<Backend> make_terminal_backend(const TerminalOptions& options, std::string& why_not);

}  // namespace console
