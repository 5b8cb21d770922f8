// What a terminal offers beyond characters and colours, asked of it at the
// start and never guessed from its name: the keyboard protocol, graphics as
// pixels (the graphics protocol, sixel) and the size of a cell in pixels.
// Pure: the questions as bytes, the replies read from the input's events.
#pragma once

#include "term_input.h"

#include <string>
#include <string_view>

namespace console::term {

struct Capabilities {
    bool keyboard_protocol = false;
    bool sixel = false;
    bool graphics_protocol = false;
    int cell_px_w = 0, cell_px_h = 0;  // a cell's size in pixels; 0: unknown
    bool answered = false;             // the device attributes came, which every terminal
                                       // answers, after the other questions
};

// What TERM alone says a terminal takes: the little that is certain from
// the name. The rest is asked of the terminal.
struct TermKind {
    bool cursor_sequences = true;  // false for a dumb terminal or none named
    bool linux_console = false;    // the Linux console: 8 colours and bold, no
                                   // alternate screen, its own cursor shapes,
                                   // none of the protocols' questions
    bool multiplexer = false;      // screen or tmux: the graphics protocol's
                                   // question is not passed on (screen would
                                   // show it as its status line)
};
// in_multiplexer: $TMUX or $STY says so, though TERM may name the outer terminal.
TermKind term_kind(std::string_view term, bool in_multiplexer = false);

// False where TERM is dumb or not set: such a terminal gets no cursor
// sequences at all.
bool takes_cursor_sequences(std::string_view term);

// The questions for a terminal of this TERM: the keyboard protocol, the
// graphics protocol and the cell size, then the device attributes; the
// device attributes alone for the Linux console (which prints what it does
// not understand), no graphics question through screen or tmux (by TERM or
// in_multiplexer), none at all for a terminal without cursor sequences.
std::string probe_questions(std::string_view term, bool in_multiplexer = false);

// Takes one event of the input into what is known; false for an event that
// is no reply (a key).
bool take_reply(Capabilities& caps, const InputEvent& e);

}  // namespace console::term
