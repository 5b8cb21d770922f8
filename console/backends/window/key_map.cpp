#include "key_map.h"

#include "cp437.h"

#include <console_keys>

#include <array>

namespace console {

namespace {

using keys::alt_letter;
using keys::NavKey;
std::string ext(int code) { return keys::extended(code); }
std::string chr(int code) { return keys::character(code); }

// The navigation key of a grey key, in the order of keys::nav_keys.
std::optional<NavKey> grey_nav(SDL_Scancode sc) {
    constexpr SDL_Scancode order[] = {SDL_SCANCODE_HOME, SDL_SCANCODE_UP,  SDL_SCANCODE_PAGEUP,   SDL_SCANCODE_LEFT,
                                      SDL_SCANCODE_RIGHT, SDL_SCANCODE_END, SDL_SCANCODE_DOWN,    SDL_SCANCODE_PAGEDOWN,
                                      SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        if (order[i] == sc) return keys::nav_keys[i];
    }
    return std::nullopt;
}

// The keypad keys with Num Lock off: the navigation keys, and the centre key.
std::optional<NavKey> keypad_nav(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_KP_7: return grey_nav(SDL_SCANCODE_HOME);
        case SDL_SCANCODE_KP_8: return grey_nav(SDL_SCANCODE_UP);
        case SDL_SCANCODE_KP_9: return grey_nav(SDL_SCANCODE_PAGEUP);
        case SDL_SCANCODE_KP_4: return grey_nav(SDL_SCANCODE_LEFT);
        case SDL_SCANCODE_KP_5: return NavKey{"", keys::keypad_centre, keys::ctrl_keypad_centre, 0};
        case SDL_SCANCODE_KP_6: return grey_nav(SDL_SCANCODE_RIGHT);
        case SDL_SCANCODE_KP_1: return grey_nav(SDL_SCANCODE_END);
        case SDL_SCANCODE_KP_2: return grey_nav(SDL_SCANCODE_DOWN);
        case SDL_SCANCODE_KP_3: return grey_nav(SDL_SCANCODE_PAGEDOWN);
        case SDL_SCANCODE_KP_0: return grey_nav(SDL_SCANCODE_INSERT);
        case SDL_SCANCODE_KP_PERIOD: return grey_nav(SDL_SCANCODE_DELETE);
        default: return std::nullopt;
    }
}

struct Mods {
    bool shift, ctrl, lalt, ralt, altgr, num, gui;
    bool alt() const { return lalt || ralt; }
};

Mods mods_of(std::uint16_t m) {
    return {(m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0, (m & KMOD_LALT) != 0, (m & KMOD_RALT) != 0,
            (m & KMOD_MODE) != 0,  (m & KMOD_NUM) != 0,  (m & KMOD_GUI) != 0};
}

bool printable_keycode(SDL_Keycode k) { return k >= 32 && k < 127; }
bool ascii_letter(SDL_Keycode k) { return k >= 'a' && k <= 'z'; }

// Keys of the main block that type a character.
bool character_key(const KeyDown& key) {
    const SDL_Scancode sc = key.scancode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_0) return true;
    switch (sc) {
        case SDL_SCANCODE_SPACE:
        case SDL_SCANCODE_MINUS:
        case SDL_SCANCODE_EQUALS:
        case SDL_SCANCODE_LEFTBRACKET:
        case SDL_SCANCODE_RIGHTBRACKET:
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH:
        case SDL_SCANCODE_SEMICOLON:
        case SDL_SCANCODE_APOSTROPHE:
        case SDL_SCANCODE_GRAVE:
        case SDL_SCANCODE_COMMA:
        case SDL_SCANCODE_PERIOD:
        case SDL_SCANCODE_SLASH:
        case SDL_SCANCODE_NONUSBACKSLASH: return true;
        default: break;
    }
    // Further keys of national keyboards, when the layout puts a character on them.
    if (grey_nav(sc) || keypad_nav(sc)) return false;
    if (sc >= SDL_SCANCODE_INTERNATIONAL1 && sc <= SDL_SCANCODE_LANG9) return printable_keycode(key.keycode);
    return false;
}

// The letter a key stands for: its label in the host's layout, else its
// place on a US keyboard (for layouts without Latin letters). 0: none.
char letter_of(const KeyDown& key) {
    if (ascii_letter(key.keycode)) return static_cast<char>(key.keycode);
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        return static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A));
    }
    return 0;
}

// Index 0-9 of the digit keys 1..9,0 of the main block, by place; -1 otherwise.
int digit_row_index(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return sc - SDL_SCANCODE_1;
    return -1;
}

char32_t lower_ascii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// A right Alt that the host ignored (its text is the key's own character)
// is Alt; one that changed the character is the layout's AltGr.
bool right_alt_is_alt(const KeyDown& key, char32_t host_char) {
    if (host_char == 0) return true;
    if (!printable_keycode(key.keycode)) return false;
    if (lower_ascii(host_char) == lower_ascii(static_cast<char32_t>(key.keycode))) return true;
    // Digits, minus and equals: the unshifted character of the key's place.
    const int d = digit_row_index(key.scancode);
    if (d >= 0) return host_char == static_cast<char32_t>(d == 9 ? '0' : '1' + d);
    return false;
}

std::string alt_character(const KeyDown& key) {
    if (const char l = letter_of(key)) return ext(alt_letter[static_cast<std::size_t>(l - 'a')]);
    const int d = digit_row_index(key.scancode);
    if (d >= 0) return ext(keys::alt_1 + d);
    if (key.scancode == SDL_SCANCODE_MINUS) return ext(keys::alt_minus);
    if (key.scancode == SDL_SCANCODE_EQUALS) return ext(keys::alt_equals);
    if (key.scancode == SDL_SCANCODE_SPACE) return chr(' ');
    return {};
}

std::string ctrl_character(const KeyDown& key) {
    if (const char l = letter_of(key)) return chr(l - 'a' + 1);
    switch (key.keycode) {
        case '[': return chr(27);
        case '\\': return chr(28);
        case ']': return chr(29);
        default: break;
    }
    if (key.scancode == SDL_SCANCODE_2) return ext(keys::ctrl_2);
    if (key.scancode == SDL_SCANCODE_6) return chr(30);
    if (key.scancode == SDL_SCANCODE_MINUS) return chr(31);
    if (key.scancode == SDL_SCANCODE_SPACE) return chr(' ');
    return {};
}

std::string from_host(char32_t host_char) {
    if (host_char == 0) return {};
    const auto code = host_char_to_cp437(host_char);
    return code ? chr(*code) : std::string();
}

}  // namespace

std::optional<std::uint8_t> host_char_to_cp437(char32_t ch) {
    // Control characters are keys of their own, never a host's text.
    if (ch < 32 || ch == 127) return std::nullopt;
    return unicode_to_cp437(ch);
}

int keypad_digit(SDL_Scancode sc) {
    if (sc == SDL_SCANCODE_KP_0) return 0;
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return sc - SDL_SCANCODE_KP_1 + 1;
    return -1;
}

WindowCommand window_command(const KeyDown& key) {
    const Mods m = mods_of(key.mods);
    if ((key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) && m.alt() && !m.ctrl) {
        return WindowCommand::toggle_fullscreen;
    }
    if (m.shift || m.gui) return WindowCommand::none;
    const bool plain = !m.ctrl && !m.alt(), ctrl = m.ctrl && !m.alt(), alt = m.alt() && !m.ctrl;
    switch (key.scancode) {
        case SDL_SCANCODE_F12: return plain ? WindowCommand::toggle_mute : ctrl ? WindowCommand::volume_up : WindowCommand::none;
        case SDL_SCANCODE_F11: return ctrl ? WindowCommand::volume_down : WindowCommand::none;
        case SDL_SCANCODE_F5: return ctrl ? WindowCommand::screenshot : alt ? WindowCommand::screenshot_shown : WindowCommand::none;
        case SDL_SCANCODE_F7: return ctrl ? WindowCommand::toggle_recording : WindowCommand::none;
        default: return WindowCommand::none;
    }
}

bool takes_host_char(const KeyDown& key) {
    const Mods m = mods_of(key.mods);
    return character_key(key) && !m.gui && !m.ctrl && !m.lalt;
}

std::string key_text(const KeyDown& key, char32_t host_char) {
    const Mods m = mods_of(key.mods);
    const SDL_Scancode sc = key.scancode;
    if (m.gui) return {};  // the desktop's keys

    // Function keys: the PC's priority is Alt, then Ctrl, then Shift.
    const keys::Modifier mod = m.alt()  ? keys::Modifier::alt
                               : m.ctrl ? keys::Modifier::ctrl
                               : m.shift ? keys::Modifier::shift
                                         : keys::Modifier::none;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return ext(keys::function_key(1 + (sc - SDL_SCANCODE_F1), mod));
    if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12) return ext(keys::function_key(11 + (sc - SDL_SCANCODE_F11), mod));
    if (const auto nav = grey_nav(sc)) return ext(m.alt() ? nav->alt : m.ctrl ? nav->ctrl : nav->plain);
    if (const auto nav = keypad_nav(sc)) {
        if (m.alt()) return {};  // Alt and keypad digits make a character code
        if (m.ctrl) return ext(nav->ctrl);
        if (m.num != m.shift) return chr(sc == SDL_SCANCODE_KP_PERIOD ? '.' : '0' + keypad_digit(sc));
        return ext(nav->plain);
    }
    switch (sc) {
        case SDL_SCANCODE_KP_DIVIDE: return (m.alt() || m.ctrl) ? std::string() : chr('/');
        case SDL_SCANCODE_KP_MULTIPLY: return (m.alt() || m.ctrl) ? std::string() : chr('*');
        case SDL_SCANCODE_KP_MINUS: return (m.alt() || m.ctrl) ? std::string() : chr('-');
        case SDL_SCANCODE_KP_PLUS: return (m.alt() || m.ctrl) ? std::string() : chr('+');
        case SDL_SCANCODE_ESCAPE: return m.alt() ? ext(keys::alt_esc) : m.ctrl ? std::string() : chr(keys::esc);
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return m.alt() ? ext(keys::alt_enter) : m.ctrl ? chr(keys::ctrl_enter) : chr(keys::enter);
        case SDL_SCANCODE_TAB:
            return m.alt() ? ext(keys::alt_tab) : m.ctrl ? ext(keys::ctrl_tab) : m.shift ? ext(keys::shift_tab) : chr(keys::tab);
        case SDL_SCANCODE_BACKSPACE:
            return m.alt() ? ext(keys::alt_backspace) : m.ctrl ? chr(keys::ctrl_backspace) : chr(keys::backspace);
        default: break;
    }
    if (!character_key(key)) return {};
    if (m.lalt || (m.ralt && right_alt_is_alt(key, host_char))) return alt_character(key);
    if (m.ctrl) return ctrl_character(key);
    return from_host(host_char);
}

// ---------------------------------------------------------------- KeyTranslator

namespace {

// Decodes UTF-8; malformed bytes are skipped.
std::vector<char32_t> decode_utf8(std::string_view s) {
    std::vector<char32_t> out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (const auto cp = utf8_decode(s, pos)) {
            out.push_back(*cp);
        } else {
            ++pos;
        }
    }
    return out;
}

void emit(std::string text, std::vector<std::string>& out) {
    if (!text.empty()) out.push_back(std::move(text));
}

}  // namespace

void KeyTranslator::key_down(const KeyDown& key, bool repeat, std::vector<std::string>& out) {
    flush(out);
    pending_.reset();
    const Mods m = mods_of(key.mods);
    const int digit = keypad_digit(key.scancode);
    if (digit >= 0 && m.alt() && !m.ctrl) {
        if (!repeat) {
            alt_code_ = (alt_code_ * 10 + digit) % 256;
            alt_code_active_ = true;
        }
        swallow_text_ = true;
        return;
    }
    if (takes_host_char(key)) {
        pending_ = key;
        swallow_text_ = false;
        return;
    }
    emit(key_text(key, 0), out);
    swallow_text_ = true;
}

void KeyTranslator::key_up(SDL_Scancode scancode, std::vector<std::string>& out) {
    if ((scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT) && alt_code_active_) {
        if (alt_code_ != 0) out.push_back(std::string(1, static_cast<char>(alt_code_)));
        alt_code_active_ = false;
        alt_code_ = 0;
    }
}

void KeyTranslator::text(std::string_view utf8, std::vector<std::string>& out) {
    if (swallow_text_) {
        swallow_text_ = false;
        return;
    }
    for (const char32_t cp : decode_utf8(utf8)) {
        if (pending_) {
            emit(key_text(*pending_, cp), out);
            pending_.reset();
        } else {
            emit(from_host(cp), out);  // text with no key of its own (an input method)
        }
    }
    pending_.reset();
}

void KeyTranslator::consumed() {
    pending_.reset();
    swallow_text_ = true;
}

void KeyTranslator::flush(std::vector<std::string>& out) {
    if (!pending_) return;
    std::string t = key_text(*pending_, 0);
    if (t.empty()) return;  // a plain key: its text may still come
    out.push_back(std::move(t));
    pending_.reset();
}

void KeyTranslator::end_of_events(std::vector<std::string>& out) {
    flush(out);
    // The host sends a key's text with its key event; text in a later batch
    // comes from an input method and is typed as it stands.
    swallow_text_ = false;
}

void KeyTranslator::reset() {
    pending_.reset();
    swallow_text_ = false;
    alt_code_active_ = false;
    alt_code_ = 0;
}

}  // namespace console
