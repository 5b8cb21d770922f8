// Presses written short, for the tables of the keyboard tests: the place,
// then the modifiers held (S Shift, C Ctrl, A the left Alt, R the right Alt,
// M the desktop's key).
#pragma once

#include "pc_keyboard.h"

#include <ostream>

namespace console::pc_keyboard {

inline void PrintTo(const Press& p, std::ostream* os) {
    *os << "{place " << static_cast<int>(p.place) << " number " << p.number << " keypad '" << p.keypad << "' digits "
        << p.keypad_digits << " us '" << p.us << "' label " << static_cast<unsigned>(p.label) << " host "
        << static_cast<unsigned>(p.host_char) << " mods " << p.shift << p.ctrl << p.left_alt << p.right_alt << p.meta
        << "}";
}

namespace presses {

enum Mods : unsigned { none = 0, S = 1, C = 2, A = 4, R = 8, M = 16 };
constexpr Mods operator|(Mods a, Mods b) { return static_cast<Mods>(static_cast<unsigned>(a) | b); }

inline Press at(Place place, Mods m) {
    Press p;
    p.place = place;
    p.shift = (m & S) != 0;
    p.ctrl = (m & C) != 0;
    p.left_alt = (m & A) != 0;
    p.right_alt = (m & R) != 0;
    p.meta = (m & M) != 0;
    return p;
}
inline Press fn(int n, Mods m) {
    Press p = at(Place::function, m);
    p.number = n;
    return p;
}
// A grey navigation key by its index in keys::nav_keys.
inline Press navi(int index, Mods m) {
    Press p = at(Place::navigation, m);
    p.number = index;
    return p;
}
inline Press pad(char c, bool digits, Mods m) {
    Press p = at(Place::keypad, m);
    p.keypad = c;
    p.keypad_digits = digits;
    return p;
}
// A key of the main block: its place on a US keyboard and its label.
inline Press main_key(char us, char32_t label, Mods m) {
    Press p = at(Place::main, m);
    p.us = us;
    p.label = label;
    return p;
}
inline Press with_host(Press p, char32_t host_char) {
    p.host_char = host_char;
    return p;
}

}  // namespace presses
}  // namespace console::pc_keyboard
