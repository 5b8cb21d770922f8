#include "key_map.h"

#include "cp437.h"

#include <string_view>

namespace console {

namespace {

using pc_keyboard::Place;
using pc_keyboard::Press;

// The index in keys::nav_keys of a grey navigation key, or -1.
int grey_nav(SDL_Scancode sc) {
    constexpr SDL_Scancode order[] = {
        SDL_SCANCODE_HOME, SDL_SCANCODE_UP,   SDL_SCANCODE_PAGEUP,   SDL_SCANCODE_LEFT,   SDL_SCANCODE_RIGHT,
        SDL_SCANCODE_END,  SDL_SCANCODE_DOWN, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        if (order[i] == sc) return static_cast<int>(i);
    }
    return -1;
}

// What a key of the numeric keypad types with Num Lock; 0 for other keys.
char keypad_character(SDL_Scancode sc) {
    if (const int d = keypad_digit(sc); d >= 0) return static_cast<char>('0' + d);
    switch (sc) {
        case SDL_SCANCODE_KP_PERIOD: return '.';
        case SDL_SCANCODE_KP_DIVIDE: return '/';
        case SDL_SCANCODE_KP_MULTIPLY: return '*';
        case SDL_SCANCODE_KP_MINUS: return '-';
        case SDL_SCANCODE_KP_PLUS: return '+';
        default: return 0;
    }
}

// The unshifted character of a main block key's place on a US keyboard; 0
// for other keys. SDL's scancodes are the USB usages: the letters, the digit
// row and the keys from Space to Slash stand in a row each.
char us_character(SDL_Scancode sc) {
    // Zero comes after nine because the scancodes run that way. The backslash stands twice for two
    // neighbouring scancodes, the US backslash key and the non-US hash key; without the second one
    // the later characters would shift and the assertion on the length would fail.
    constexpr std::string_view digit_row = "1234567890", space_to_slash = " -=[]\\\\;'`,./";
    static_assert(SDL_SCANCODE_0 - SDL_SCANCODE_1 + 1 == digit_row.size());
    static_assert(SDL_SCANCODE_SLASH - SDL_SCANCODE_SPACE + 1 == space_to_slash.size());
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<char>('a' + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return digit_row[static_cast<std::size_t>(sc - SDL_SCANCODE_1)];
    if (sc >= SDL_SCANCODE_SPACE && sc <= SDL_SCANCODE_SLASH) {
        return space_to_slash[static_cast<std::size_t>(sc - SDL_SCANCODE_SPACE)];
    }
    return sc == SDL_SCANCODE_NONUSBACKSLASH ? '\\' : 0;
}

// Further keys of national keyboards.
bool national_key(SDL_Scancode sc) { return sc >= SDL_SCANCODE_INTERNATIONAL1 && sc <= SDL_SCANCODE_LANG9; }

struct Mods {
    bool shift, ctrl, lalt, ralt, altgr, num, gui;
    bool alt() const { return lalt || ralt; }
};

// Fills Mods by position, so the tests must stay in the order of its fields.
Mods mods_of(std::uint16_t m) {
    return {(m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0, (m & KMOD_LALT) != 0, (m & KMOD_RALT) != 0,
            (m & KMOD_MODE) != 0,  (m & KMOD_NUM) != 0,  (m & KMOD_GUI) != 0};
}

}  // namespace

// The press in the PC keyboard's terms.
Press press_of(const KeyDown& key, char32_t host_char) {
    const Mods m = mods_of(key.mods);
    const SDL_Scancode sc = key.scancode;
    Press p;
    p.host_char = host_char;
    p.shift = m.shift;
    p.ctrl = m.ctrl;
    p.left_alt = m.lalt;
    p.right_alt = m.ralt;
    p.meta = m.gui;
    // The branches exclude one another. A key that matches none of them leaves the place at its
    // default, with just the modifiers and the host's character set.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        p.place = Place::function;
        p.number = 1 + (sc - SDL_SCANCODE_F1);
    } else if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12) {
        p.place = Place::function;
        p.number = 11 + (sc - SDL_SCANCODE_F11);
    } else if (const int nav = grey_nav(sc); nav >= 0) {
        p.place = Place::navigation;
        p.number = nav;
    } else if (const char c = keypad_character(sc)) {
        p.place = Place::keypad;
        p.keypad = c;
        // Shift reverses Num Lock: with Num Lock on and Shift held both sides are true, so the key
        // does not count as a digit.
        p.keypad_digits = m.num != m.shift;
    } else if (sc == SDL_SCANCODE_ESCAPE) {
        p.place = Place::escape;
    } else if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) {
        p.place = Place::enter;
    } else if (sc == SDL_SCANCODE_TAB) {
        p.place = Place::tab;
    } else if (sc == SDL_SCANCODE_BACKSPACE) {
        p.place = Place::backspace;
    } else if (const char us = us_character(sc); us != 0 || national_key(sc)) {
        // A national key has no US character, so us can be 0 here; its label still tells what the
        // host's layout calls it.
        p.place = Place::main;
        p.us = us;
        p.label = static_cast<char32_t>(key.keycode);
    }
    return p;
}

int keypad_digit(SDL_Scancode sc) {
    if (sc == SDL_SCANCODE_KP_0) return 0;
    // SDL numbers keypad 0 after keypad 9, hence the separate test above.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return sc - SDL_SCANCODE_KP_1 + 1;
    return -1;
}

HostCommand window_command(const KeyDown& key) { return host_command(press_of(key, 0), Host::window); }

// Asks with no host character, since the answer is needed before the text event arrives.
bool takes_host_char(const KeyDown& key) { return pc_keyboard::takes_host_char(press_of(key, 0)); }

std::string key_text(const KeyDown& key, char32_t host_char) { return pc_keyboard::key_text(press_of(key, host_char)); }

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

// The earlier press is settled first, which keeps the texts in typing order. If it is still
// waiting for a character after the flush, it is dropped, so that the next text event cannot be
// paired with the wrong key.
void KeyTranslator::key_down(const KeyDown& key, bool repeat, std::vector<std::string>& out) {
    flush(out);
    pending_.reset();
    const Mods m = mods_of(key.mods);
    const int digit = keypad_digit(key.scancode);
    if (digit >= 0 && m.alt() && !m.ctrl) {
        // Auto-repeat must not add digits: holding keypad 6 for a while enters a single 6.
        if (!repeat) alt_code_.digit(digit);
        swallow_text_ = true;
        return;
    }
    if (takes_host_char(key)) {
        pending_ = key;
        swallow_text_ = false;
        return;
    }
    // This key's text is known without the host, so it goes out now and a text event for it would
    // type it twice.
    emit(key_text(key, 0), out);
    swallow_text_ = true;
}

void KeyTranslator::key_up(SDL_Scancode scancode, std::vector<std::string>& out) {
    // Whichever Alt goes up first ends the code, even while the other is held. An empty result is
    // dropped by emit.
    if (scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT) emit(alt_code_.release(), out);
}

void KeyTranslator::text(std::string_view utf8, std::vector<std::string>& out) {
    // One swallow covers one text event; a second one is typed.
    if (swallow_text_) {
        swallow_text_ = false;
        return;
    }
    for (const char32_t cp : decode_utf8(utf8)) {
        if (pending_) {
            // Only the first character belongs to the waiting key and passes through its
            // modifiers. If the host sends two characters for one press, the second is handled as
            // text without a key.
            emit(key_text(*pending_, cp), out);
            pending_.reset();
        } else {
            emit(pc_keyboard::host_text(cp), out);  // text with no key of its own (an input method)
        }
    }
    pending_.reset();
}

void KeyTranslator::consumed() {
    pending_.reset();
    swallow_text_ = true;
}

// Asks for the key's text without a host character. When there is none the press stays pending,
// even past the end of a batch, until a text event, another key press, consumed or reset clears
// it.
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
    alt_code_.reset();
}

}  // namespace console
