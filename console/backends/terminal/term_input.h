// A terminal's input bytes as keys and replies. A key is a press in the PC
// keyboard's terms (pc_keyboard.h), whose rules give its key text as for
// the window's and the page's keys. Pure functions: the back-end feeds
// bytes in and acts on the events.
#pragma once

#include "pc_keyboard.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console::term {

// What a run of input bytes holds.
struct InputEvent {
    enum class Kind {
        key,
        device_attributes,  // the reply to the primary device attributes query: params
        keyboard_flags,     // the reply to the keyboard protocol query: params[0] the flags
        graphics_reply,     // the reply to a graphics protocol command: text ("OK" or an error)
        cell_size,          // the reply to the cell size query: params {height, width} in pixels
    };
    Kind kind = Kind::key;
    // The key. A terminal says which character a key typed, not where the
    // key is: a character of ASCII stands for its key on a US keyboard, any
    // other character is text of its own (Place::text). Alt is the left one.
    pc_keyboard::Press key;
    std::vector<int> params;
    std::string text;
};

struct ParsedInput {
    std::vector<InputEvent> events;
    std::size_t used = 0;  // bytes taken; the rest is the start of an unfinished sequence
};

// Parses input bytes. An escape sequence cut off at the end is left unused
// unless `flush` (no more bytes came within the timeout): then a lone Esc is
// the Esc key and Esc with one more character is that character with Alt.
ParsedInput parse_input(std::string_view bytes, bool flush);

// True for a character key typed with Ctrl alone: Ctrl-] (ch ']') and the like.
bool ctrl_character(const pc_keyboard::Press& key, char32_t ch);
// The character a key typed without Ctrl or Alt (33-126), else 0.
char32_t plain_character(const pc_keyboard::Press& key);

}  // namespace console::term
