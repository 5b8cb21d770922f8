/*
 * Turns a press into the key text a program reads. key_text chooses by place, and in general Alt
 * outranks Ctrl, which outranks Shift. Keys of the main block go through main_text, which uses the
 * layout's label, the US place or the host's own character depending on the modifiers. AltCode
 * stands apart: it gathers keypad digits between calls and gives one character on release.
 */
#include "pc_keyboard.h"

#include "cp437.h"

#include <console_keys>

namespace console {

std::optional<std::uint8_t> host_char_to_cp437(char32_t ch) {
    if (ch < 32 || ch == 127) return std::nullopt;
    return unicode_to_cp437(ch);
}

namespace pc_keyboard {

namespace {

using keys::NavKey;
std::string ext(int code) { return keys::extended(code); }
std::string chr(int code) { return keys::character(code); }

bool printable(char32_t c) { return c >= 32 && c < 127; }
char32_t lower_ascii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The keypad's digits and point with Num Lock off: the navigation keys, and
// the centre key.
std::optional<NavKey> keypad_nav(char keypad) {
    constexpr char order[] = {'7', '8', '9', '4', '6', '1', '2', '3', '0', '.'};  // as keys::nav_keys
    // The centre key has no row in the table, so one is made up here. Its Alt code is never read,
    // because keypad_text returns first when Alt is down.
    if (keypad == '5') return NavKey{"", keys::keypad_centre, keys::ctrl_keypad_centre, 0};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        if (order[i] == keypad) return keys::nav_keys[i];
    }
    return std::nullopt;
}

bool keypad_operator(char keypad) { return keypad == '/' || keypad == '*' || keypad == '-' || keypad == '+'; }

// Either is enough: a national key with us 0 still counts when its label is ASCII, such as '<'.
bool character_key(const Press& p) { return p.place == Place::main && (p.us != 0 || printable(p.label)); }

// The letter a key stands for: its label, else its place on a US keyboard
// (for layouts without Latin letters). 0: none.
char letter_of(const Press& p) {
    // The label goes first, so where the layout puts 'a' on the US place of 'q', the key counts as
    // 'a'.
    if (p.label >= 'a' && p.label <= 'z') return static_cast<char>(p.label);
    return p.us >= 'a' && p.us <= 'z' ? p.us : 0;
}

// Index 0-9 of the digit keys 1..9,0 of the main block, by place; -1 otherwise.
int digit_row_index(const Press& p) {
    if (p.us < '0' || p.us > '9') return -1;
    // Follows the row's order from left to right: '1' gives 0, '9' gives 8 and '0' gives 9.
    return p.us == '0' ? 9 : p.us - '1';
}

// A right Alt that the host ignored (its character is the key's own) is
// Alt; one that changed the character is the layout's AltGr.
bool right_alt_is_alt(const Press& p) {
    if (p.host_char == 0) return true;
    if (!printable(p.label)) return false;
    // Case is ignored, because Shift may have made the host's character a capital while the label
    // stays in lower case.
    if (lower_ascii(p.host_char) == lower_ascii(p.label)) return true;
    // Digits: the unshifted character of the key's place.
    const int d = digit_row_index(p);
    // Covers layouts that label the place of '1' with, say, '&': a host character of '1' still
    // means plain Alt.
    if (d >= 0) return p.host_char == static_cast<char32_t>(d == 9 ? '0' : '1' + d);
    return false;
}

std::string alt_character(const Press& p) {
    if (const char l = letter_of(p)) return ext(keys::alt_letter[static_cast<std::size_t>(l - 'a')]);
    const int d = digit_row_index(p);
    // Relies on the ten codes running on from alt_1 in row order: '3' gives alt_1 + 2 and '0'
    // gives alt_1 + 9.
    if (d >= 0) return ext(keys::alt_1 + d);
    if (p.us == '-') return ext(keys::alt_minus);
    if (p.us == '=') return ext(keys::alt_equals);
    if (p.us == ' ') return chr(' ');
    return {};
}

std::string ctrl_character(const Press& p) {
    if (const char l = letter_of(p)) return chr(l - 'a' + 1);
    // Brackets and backslash go by the layout's label, the keys below by their US place. The 29
    // for ']' is the text that the Ctrl+] row in host_keys looks for.
    switch (p.label) {
        case '[': return chr(27);
        case '\\': return chr(28);
        case ']': return chr(29);
        default: break;
    }
    if (p.us == '2') return ext(keys::ctrl_2);
    if (p.us == '6') return chr(30);
    if (p.us == '-') return chr(31);
    if (p.us == ' ') return chr(' ');
    return {};
}

std::string keypad_text(const Press& p, bool alt) {
    if (const auto nav = keypad_nav(p.keypad)) {
        if (alt) return {};  // Alt and keypad digits make a character code
        // Checked before keypad_digits, so Ctrl with 7 gives the navigation key's Ctrl code even
        // while the keypad types digits.
        if (p.ctrl) return ext(nav->ctrl);
        if (p.keypad_digits) return chr(p.keypad);
        return ext(nav->plain);
    }
    if (!keypad_operator(p.keypad) || alt || p.ctrl) return {};
    return chr(p.keypad);
}

std::string main_text(const Press& p) {
    if (!character_key(p)) return {};
    // A right Alt that acts as AltGr falls through, so without Ctrl the press gives the character
    // the layout made of it.
    if (p.left_alt || (p.right_alt && right_alt_is_alt(p))) return alt_character(p);
    if (p.ctrl) return ctrl_character(p);
    return host_text(p.host_char);
}

}  // namespace

// The right Alt is not tested, since with AltGr the host's character is still the text.
bool takes_host_char(const Press& p) { return character_key(p) && !p.meta && !p.ctrl && !p.left_alt; }

std::string key_text(const Press& p) {
    if (p.meta) return {};  // the desktop's keys
    const bool alt = p.left_alt || p.right_alt;
    switch (p.place) {
        case Place::function: {
            if (p.number < 1 || p.number > 12) return {};
            // The PC's priority is Alt, then Ctrl, then Shift.
            const keys::Modifier mod = alt       ? keys::Modifier::alt
                                       : p.ctrl  ? keys::Modifier::ctrl
                                       : p.shift ? keys::Modifier::shift
                                                 : keys::Modifier::none;
            return ext(keys::function_key(p.number, mod));
        }
        case Place::navigation: {
            // number is used as an index just below, so one outside the table must give no key.
            if (p.number < 0 || p.number >= static_cast<int>(keys::nav_keys.size())) return {};
            const NavKey& nav = keys::nav_keys[static_cast<std::size_t>(p.number)];
            // Shift changes nothing for these keys.
            return ext(alt ? nav.alt : p.ctrl ? nav.ctrl : nav.plain);
        }
        case Place::keypad: return keypad_text(p, alt);
        case Place::escape: return alt ? ext(keys::alt_esc) : p.ctrl ? std::string() : chr(keys::esc);
        case Place::enter: return alt ? ext(keys::alt_enter) : p.ctrl ? chr(keys::ctrl_enter) : chr(keys::enter);
        case Place::tab:
            return alt       ? ext(keys::alt_tab)
                   : p.ctrl  ? ext(keys::ctrl_tab)
                   : p.shift ? ext(keys::shift_tab)
                             : chr(keys::tab);
        case Place::backspace:
            return alt ? ext(keys::alt_backspace) : p.ctrl ? chr(keys::ctrl_backspace) : chr(keys::backspace);
        case Place::main: return main_text(p);
        // Only meta, handled above, suppresses such a character; the other modifiers are ignored.
        case Place::text: return host_text(p.host_char);
        case Place::other: break;
    }
    return {};
}

std::string host_text(char32_t host_char) {
    const auto code = host_char_to_cp437(host_char);
    return code ? chr(*code) : std::string();
}

void AltCode::digit(int d) {
    // Reducing at each digit gives the same result as reducing at the end and keeps code_ small:
    // 3, 2, 1 goes 3, 32, then 321 % 256 = 65, which is 'A'.
    code_ = (code_ * 10 + d) % 256;
    active_ = true;
}

std::string AltCode::release() {
    // Both values are taken before reset clears them for the next code. Digits that come to 0
    // modulo 256, such as 2, 5, 6, type nothing.
    const bool typed = active_ && code_ != 0;
    const int code = code_;
    reset();
    return typed ? chr(code) : std::string();
}

void AltCode::reset() {
    active_ = false;
    code_ = 0;
}

}  // namespace pc_keyboard
}  // namespace console
