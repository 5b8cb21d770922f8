// Host keys to PC key texts: the key a program reads for what the user
// pressed. Pure functions of the physical key, its modifiers and the
// character the host gives for it (SDL's press in the terms of the PC
// keyboard's rules, pc_keyboard.h), plus a small translator that pairs the
// host's key events with its text events.
#pragma once

#include "host_keys.h"
#include "pc_keyboard.h"

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// One key press as the host reports it.
struct KeyDown {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;  // the physical key
    SDL_Keycode keycode = SDLK_UNKNOWN;            // its label in the host's layout
    std::uint16_t mods = KMOD_NONE;                // SDL_Keymod bits held with it
};

// The window's own keys (host_keys.h), or none.
HostCommand window_command(const KeyDown& key);

// True when the key's text is the character the host gives for it (a
// printable key without Ctrl or the left Alt), so the key event alone does
// not say it.
bool takes_host_char(const KeyDown& key);

// The press in the PC keyboard's terms; host_char is the character the host
// gives for it (0: none).
pc_keyboard::Press press_of(const KeyDown& key, char32_t host_char);

// The key text for a press (host_char as for press_of). Empty when the press
// gives no key.
std::string key_text(const KeyDown& key, char32_t host_char);

// The digit of a numeric keypad key, or -1.
int keypad_digit(SDL_Scancode scancode);

// Turns the host's stream of key-down, key-up and text events into key
// texts. A printable key waits for its text event; Alt held with digits on
// the numeric keypad gives that character code when Alt is released.
class KeyTranslator {
public:
    void key_down(const KeyDown& key, bool repeat, std::vector<std::string>& out);
    void key_up(SDL_Scancode scancode, std::vector<std::string>& out);
    void text(std::string_view utf8, std::vector<std::string>& out);
    // A key press the window used itself: its text event is dropped.
    void consumed();
    // After each batch of events: a press still waiting for a text that
    // has a text of its own gives it now.
    void end_of_events(std::vector<std::string>& out);
    // Focus left the window: forget half-typed Alt codes and waiting presses.
    void reset();

private:
    void flush(std::vector<std::string>& out);

    std::optional<KeyDown> pending_;
    bool swallow_text_ = false;
    pc_keyboard::AltCode alt_code_;
};

}  // namespace console
