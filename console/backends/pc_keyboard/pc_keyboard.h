// The PC keyboard's rules: the key text a program reads for a press, in no
// host's terms. A back-end turns its host's key event into a Press (which
// key by its place, what the host's layout makes of it, the modifiers) and
// asks these rules for the key text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace console {

// The code page 437 code of a host character, if it has one. Control
// characters are keys of their own, never a host's text.
std::optional<std::uint8_t> host_char_to_cp437(char32_t ch);

namespace pc_keyboard {

// Which key, by its place on the keyboard.
enum class Place {
    other,       // a modifier alone, a lock key, a key the PC does not have
    function,    // F1-F12: number
    navigation,  // a grey navigation key: number, its index in keys::nav_keys
    keypad,      // the numeric keypad's digits, point and operators: keypad
    escape,
    enter,  // either Enter key
    tab,
    backspace,
    main,  // a key of the main block that types a character: us, label
    text,  // a character given with no key the PC would know it by (an input
           // method's, a terminal's outside ASCII): host_char
};

// One key press.
struct Press {
    Place place = Place::other;
    int number = 0;              // function: 1-12; navigation: 0-9
    char keypad = 0;             // keypad: what it types with Num Lock ('0'-'9', '.', '/', '*', '-', '+')
    bool keypad_digits = false;  // keypad: it types digits (Num Lock and Shift differ)
    char us = 0;                 // main: the unshifted character of its place on a US keyboard, 0 for
                                 // the further keys of national keyboards
    char32_t label = 0;          // main: its label in the host's layout, letters in lower case; 0: none
    char32_t host_char = 0;      // the character the host gives for it; 0: none
    bool shift = false;
    bool ctrl = false;
    bool left_alt = false;
    bool right_alt = false;  // AltGr included
    bool meta = false;       // the desktop's own modifier
    bool operator==(const Press&) const = default;
};

// True when the key's text is the character the host gives for it: a key of
// the main block that types one, without Ctrl or the left Alt.
bool takes_host_char(const Press& press);

// The key text for a press; empty when the press gives no key.
std::string key_text(const Press& press);

// The key text of a character the host typed with no key of its own (an
// input method); empty when it has no code.
std::string host_text(char32_t host_char);

// The character code typed with Alt held on the numeric keypad's digits,
// given when Alt is released.
class AltCode {
public:
    // A keypad digit pressed with Alt (not a repeat); codes count modulo 256.
    void digit(int d);
    // Alt released: the character typed, empty for none (no digits, or 0).
    std::string release();
    void reset();

private:
    bool active_ = false;
    int code_ = 0;
};

}  // namespace pc_keyboard
}  // namespace console
