// The keys the window and the page keep for themselves: one table for both,
// in the PC keyboard's terms (a Press), so each host looks up the press it
// already made of its key event. A press the table names never reaches the
// program; the collection's programs use none of them.
#pragma once

#include "pc_keyboard.h"

#include <string_view>

namespace console {

// What a host does for one of its own keys.
enum class HostCommand {
    none,
    toggle_fullscreen,  // full screen on or off
    toggle_mute,        // the sound off or on
    screenshot,         // the display at one pixel per mode pixel
    screenshot_shown,   // the display as shown, 4:3 at the window's scale with the border
    toggle_recording,   // a GIF recording starts or stops
    toggle_look,        // the sharp look or the monitor look
    volume_down,
    volume_up,
    leave_screen,  // the focus moves from the screen to the page's controls
};

enum class Host { window, page };

// Which hosts keep a key.
enum class Keeps { window, page, both };

// The modifiers held with a key: neither Ctrl nor Alt (nor Shift nor the
// desktop's key), Ctrl alone, Alt alone (either one), or Alt with Shift or
// the desktop's key allowed as well.
enum class With { nothing, ctrl, alt, alt_shift_free };

struct HostKey {
    std::string_view name;  // as the documentation writes it: "Ctrl+F5"
    HostCommand command;
    Keeps keeps;
    pc_keyboard::Place place;  // the key, by its place: enter, function (with its number)
    int number;
    With with;
    // When not empty, the key is instead whatever press types this key text
    // in the host's layout (Ctrl-] is where the layout puts "]").
    std::string_view key_text = {};
};

// One row a key; a new one is a row here and a case in the host that keeps it.
inline constexpr HostKey host_keys[] = {
    {"Alt+Enter", HostCommand::toggle_fullscreen, Keeps::both, pc_keyboard::Place::enter, 0, With::alt_shift_free},
    {"F12", HostCommand::toggle_mute, Keeps::both, pc_keyboard::Place::function, 12, With::nothing},
    {"Ctrl+F5", HostCommand::screenshot, Keeps::window, pc_keyboard::Place::function, 5, With::ctrl},
    {"Alt+F5", HostCommand::screenshot_shown, Keeps::window, pc_keyboard::Place::function, 5, With::alt},
    {"Ctrl+F7", HostCommand::toggle_recording, Keeps::window, pc_keyboard::Place::function, 7, With::ctrl},
    {"Ctrl+F9", HostCommand::toggle_look, Keeps::both, pc_keyboard::Place::function, 9, With::ctrl},
    {"Ctrl+F11", HostCommand::volume_down, Keeps::window, pc_keyboard::Place::function, 11, With::ctrl},
    {"Ctrl+F12", HostCommand::volume_up, Keeps::window, pc_keyboard::Place::function, 12, With::ctrl},
    // As the terminal's Ctrl-] leads out of its screen: Tab belongs to the program.
    {"Ctrl+]", HostCommand::leave_screen, Keeps::page, pc_keyboard::Place::other, 0, With::nothing, "\x1d"},
};

// The command a host keeps this press for, or none.
HostCommand host_command(const pc_keyboard::Press& press, Host host);

}  // namespace console
