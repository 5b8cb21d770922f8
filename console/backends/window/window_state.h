// The window's state as a short text, so that a program started by exec
// opens its window where the last one was: "X,Y,WIDTH,HEIGHT,FULL,MUTE".
// Pure text handling, without SDL, so that it can be tested and fuzzed alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

struct WindowState {
    int x = -1, y = -1;         // place; -1: centred
    int width = 0, height = 0;  // size; 0: from the scale
    bool fullscreen = false;
    bool mute = false;
    bool operator==(const WindowState&) const = default;
};

// The bounds a text is held to: a place within this many pixels of the
// origin either way, a size up to this many pixels.
inline constexpr long max_window_place = 65536;
inline constexpr long max_window_size = 16384;

std::string format_window_state(const WindowState& state);

// The state in a text of format_window_state: six decimal integers separated
// by commas, the place and size within the bounds above, the flags 0 or 1.
// Anything else is nothing.
std::optional<WindowState> parse_window_state(std::string_view text);

}  // namespace console
