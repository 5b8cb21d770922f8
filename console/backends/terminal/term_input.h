// A terminal's input bytes as keys and replies, and terminal keys as PC key
// texts. Pure functions: the back-end feeds bytes in and acts on the events.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console::term {

// One key as the terminal reports it: a character key (ch) or a named key
// (name, as the key script names it: "Up", "F5", "Esc", "Enter", ...).
struct TermKey {
    char32_t ch = 0;
    std::string name;
    bool shift = false, ctrl = false, alt = false;
    bool operator==(const TermKey&) const = default;
};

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
    TermKey key;
    std::vector<int> params;
    std::string text;
    bool operator==(const InputEvent&) const = default;
};

struct ParsedInput {
    std::vector<InputEvent> events;
    std::size_t used = 0;  // bytes taken; the rest is the start of an unfinished sequence
};

// Parses input bytes. An escape sequence cut off at the end is left unused
// unless `flush` (no more bytes came within the timeout): then a lone Esc is
// the Esc key and Esc with one more character is that character with Alt.
ParsedInput parse_input(std::string_view bytes, bool flush);

// The PC key text of a terminal key ("" when the PC has no such key). Alt
// goes before Ctrl and Ctrl before Shift, as on the PC.
std::string pc_key(const TermKey& key);

}  // namespace console::term
