// Page keys to PC key texts: the key a program reads for what the user
// pressed in the page, the same as the window gives for the same press.
// Pure functions of a KeyboardEvent's `code` (the physical key), its `key`
// (what the layout makes of it) and its modifiers, in the terms of the PC
// keyboard's rules (pc_keyboard.h), plus a small translator that follows the
// Alt keys for the Alt and numeric keypad codes.
#pragma once

#include "host_keys.h"
#include "pc_keyboard.h"

#include <string>
#include <string_view>

namespace console {

// One keydown as the page reports it.
struct PageKey {
    std::string code;  // KeyboardEvent.code: "KeyA", "Numpad7", "F1", "AltRight"
    std::string key;   // KeyboardEvent.key: "a", "A", "é", "Home", "Dead"
    bool shift = false;
    bool ctrl = false;
    bool left_alt = false;   // Alt held, and which one
    bool right_alt = false;  // (AltGr counts as the right Alt)
    bool meta = false;
};

// The page's own keys (host_keys.h): Alt+Enter toggles full screen, F12
// alone toggles the sound, and the key that types Ctrl-] (29) moves the
// focus from the screen to the page's controls; none for any other.
HostCommand page_command(const PageKey& key);

// The key text for a keydown; empty when it gives no key.
std::string page_key_text(const PageKey& key);

// Follows the page's keydown and keyup events: which Alt keys are held, and
// the character code typed with Alt on the numeric keypad, given when Alt
// is released. The event's altKey says that some Alt is held; the
// translator says which.
class PageKeyTranslator {
public:
    struct Down {
        std::string text;                         // the key text, "" for none
        HostCommand command = HostCommand::none;  // a key the page keeps for itself
        bool handled = false;                     // the page takes the press from the browser
    };
    // A keydown with the event's modifiers; alt_graph: the AltGraph modifier state.
    Down key_down(PageKey key, bool alt, bool alt_graph, bool repeat);
    // A keyup; the text is an Alt code finished by releasing Alt.
    std::string key_up(std::string_view code);
    // Focus left the page: forget held keys and half-typed Alt codes.
    void reset();

private:
    bool left_alt_ = false;
    bool right_alt_ = false;
    pc_keyboard::AltCode alt_code_;
};

}  // namespace console
