#include "browser_key_map.h"

#include "cp437.h"

#include <console_keys>

#include <array>
#include <optional>

namespace console {

namespace {

using keys::alt_letter;
using keys::NavKey;
std::string ext(int code) { return keys::extended(code); }
std::string chr(int code) { return keys::character(code); }

// The navigation key of a grey key, in the order of keys::nav_keys.
std::optional<NavKey> grey_nav(std::string_view code) {
    constexpr std::string_view order[] = {"Home", "ArrowUp", "PageUp",   "ArrowLeft", "ArrowRight",
                                          "End",  "ArrowDown", "PageDown", "Insert",    "Delete"};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        if (order[i] == code) return keys::nav_keys[i];
    }
    return std::nullopt;
}

// The numeric keypad's digit keys and point: the digit (10 for the point), or -1.
int keypad_index(std::string_view code) {
    if (code == "NumpadDecimal") return 10;
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') return code[6] - '0';
    return -1;
}

// The keypad keys with Num Lock off: the navigation keys, and the centre key.
std::optional<NavKey> keypad_nav(int index) {
    constexpr std::string_view grey[] = {"Insert", "End", "ArrowDown", "PageDown", "ArrowLeft", "",
                                         "ArrowRight", "Home", "ArrowUp", "PageUp", "Delete"};
    if (index < 0 || index > 10) return std::nullopt;
    if (index == 5) return NavKey{"", keys::keypad_centre, keys::ctrl_keypad_centre, 0};
    return grey_nav(grey[index]);
}

// The character a key of the main block types on a US keyboard, unshifted;
// 0 for keys that type none.
char us_character(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        return static_cast<char>(code[3] - 'A' + 'a');
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    constexpr std::pair<std::string_view, char> others[] = {
        {"Space", ' '},  {"Minus", '-'},     {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'},
        {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'}, {"Comma", ','},
        {"Period", '.'}, {"Slash", '/'}, {"IntlBackslash", '\\'},
    };
    for (const auto& [name, ch] : others) {
        if (name == code) return ch;
    }
    return 0;
}

// Further keys of national keyboards.
bool national_key(std::string_view code) {
    constexpr std::string_view names[] = {"IntlRo", "IntlYen", "KanaMode", "Convert", "NonConvert",
                                          "Lang1",  "Lang2",   "Lang3",    "Lang4",   "Lang5"};
    for (const auto n : names) {
        if (n == code) return true;
    }
    return false;
}

// The one character of a `key` value, or 0 when it names a key ("Enter", "Dead").
char32_t single_character(std::string_view key) {
    std::size_t pos = 0;
    const auto cp = utf8_decode(key, pos);
    return cp && pos == key.size() ? *cp : 0;
}

bool printable(char32_t c) { return c >= 32 && c < 127; }
bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char32_t lower_ascii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The key's label in the layout, as far as the event tells it: a Latin
// letter it types, the character it types unshifted, else its character on
// a US keyboard.
char32_t label_of(const PageKey& k) {
    const char32_t c = single_character(k.key);
    if (ascii_letter(c)) return lower_ascii(c);
    if (!k.shift && !k.right_alt && c >= 32 && c != 127) return c;
    return static_cast<unsigned char>(us_character(k.code));
}

// Keys of the main block that type a character.
bool character_key(const PageKey& k) {
    if (us_character(k.code) != 0) return true;
    return national_key(k.code) && printable(label_of(k));
}

// The letter a key stands for: its label, else its place on a US keyboard
// (for layouts without Latin letters). 0: none.
char letter_of(const PageKey& k) {
    const char32_t l = label_of(k);
    if (l >= 'a' && l <= 'z') return static_cast<char>(l);
    const char us = us_character(k.code);
    return us >= 'a' && us <= 'z' ? us : 0;
}

// Index 0-9 of the digit keys 1..9,0 of the main block, by place; -1 otherwise.
int digit_row_index(std::string_view code) {
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        return code[5] == '0' ? 9 : code[5] - '1';
    }
    return -1;
}

bool takes_host_char(const PageKey& k) { return character_key(k) && !k.meta && !k.ctrl && !k.left_alt; }

// A right Alt that the layout ignored (the key types its own character) is
// Alt; one that changed the character is the layout's AltGr.
bool right_alt_is_alt(const PageKey& k, char32_t host_char) {
    if (host_char == 0) return true;
    const char32_t label = label_of(k);
    if (!printable(label)) return false;
    if (lower_ascii(host_char) == lower_ascii(label)) return true;
    const int d = digit_row_index(k.code);
    if (d >= 0) return host_char == static_cast<char32_t>(d == 9 ? '0' : '1' + d);
    return false;
}

std::string alt_character(const PageKey& k) {
    if (const char l = letter_of(k)) return ext(alt_letter[static_cast<std::size_t>(l - 'a')]);
    const int d = digit_row_index(k.code);
    if (d >= 0) return ext(keys::alt_1 + d);
    if (k.code == "Minus") return ext(keys::alt_minus);
    if (k.code == "Equal") return ext(keys::alt_equals);
    if (k.code == "Space") return chr(' ');
    return {};
}

std::string ctrl_character(const PageKey& k) {
    if (const char l = letter_of(k)) return chr(l - 'a' + 1);
    switch (label_of(k)) {
        case '[': return chr(27);
        case '\\': return chr(28);
        case ']': return chr(29);
        default: break;
    }
    if (k.code == "Digit2") return ext(keys::ctrl_2);
    if (k.code == "Digit6") return chr(30);
    if (k.code == "Minus") return chr(31);
    if (k.code == "Space") return chr(' ');
    return {};
}

std::string from_host(char32_t host_char) {
    // Control characters are keys of their own, never a layout's text.
    if (host_char < 32 || host_char == 127) return {};
    const auto code = unicode_to_cp437(host_char);
    return code ? chr(*code) : std::string();
}

int function_key_number(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return -1;
    int n = 0;
    for (const char ch : code.substr(1)) {
        if (ch < '0' || ch > '9') return -1;
        n = n * 10 + (ch - '0');
    }
    return n >= 1 && n <= 12 && code[1] != '0' ? n : -1;
}

bool is_alt_key(std::string_view code) { return code == "AltLeft" || code == "AltRight"; }

}  // namespace

PageCommand page_command(const PageKey& k) {
    const bool alt = k.left_alt || k.right_alt;
    if ((k.code == "Enter" || k.code == "NumpadEnter") && alt && !k.ctrl) return PageCommand::toggle_fullscreen;
    if (k.code == "F12" && !k.shift && !k.ctrl && !alt && !k.meta) return PageCommand::toggle_mute;
    return PageCommand::none;
}

std::string page_key_text(const PageKey& k) {
    if (k.meta) return {};  // the desktop's keys
    const bool alt = k.left_alt || k.right_alt;

    // Function keys: the PC's priority is Alt, then Ctrl, then Shift.
    const keys::Modifier mod = alt      ? keys::Modifier::alt
                               : k.ctrl  ? keys::Modifier::ctrl
                               : k.shift ? keys::Modifier::shift
                                         : keys::Modifier::none;
    if (const int n = function_key_number(k.code); n > 0) return ext(keys::function_key(n, mod));
    if (const auto nav = grey_nav(k.code)) return ext(alt ? nav->alt : k.ctrl ? nav->ctrl : nav->plain);
    if (const int index = keypad_index(k.code); index >= 0) {
        if (alt) return {};  // Alt and keypad digits make a character code
        if (k.ctrl) return ext(keypad_nav(index)->ctrl);
        // Num Lock and Shift: the layout gives a character for the digits, a name for the navigation keys.
        if (single_character(k.key) != 0) return chr(index == 10 ? '.' : '0' + index);
        return ext(keypad_nav(index)->plain);
    }
    constexpr std::pair<std::string_view, char> keypad_operators[] = {
        {"NumpadDivide", '/'}, {"NumpadMultiply", '*'}, {"NumpadSubtract", '-'}, {"NumpadAdd", '+'}};
    for (const auto& [name, ch] : keypad_operators) {
        if (k.code == name) return (alt || k.ctrl) ? std::string() : chr(ch);
    }
    if (k.code == "Escape") return alt ? ext(keys::alt_esc) : k.ctrl ? std::string() : chr(keys::esc);
    if (k.code == "Enter" || k.code == "NumpadEnter") {
        return alt ? ext(keys::alt_enter) : k.ctrl ? chr(keys::ctrl_enter) : chr(keys::enter);
    }
    if (k.code == "Tab") {
        return alt ? ext(keys::alt_tab) : k.ctrl ? ext(keys::ctrl_tab) : k.shift ? ext(keys::shift_tab) : chr(keys::tab);
    }
    if (k.code == "Backspace") {
        return alt ? ext(keys::alt_backspace) : k.ctrl ? chr(keys::ctrl_backspace) : chr(keys::backspace);
    }
    if (!character_key(k)) return {};
    const char32_t host_char = takes_host_char(k) ? single_character(k.key) : 0;
    if (k.left_alt || (k.right_alt && right_alt_is_alt(k, host_char))) return alt_character(k);
    if (k.ctrl) return ctrl_character(k);
    return from_host(host_char);
}

// ---------------------------------------------------------------- PageKeyTranslator

PageKeyTranslator::Down PageKeyTranslator::key_down(PageKey key, bool alt, bool alt_graph, bool repeat) {
    if (key.code == "AltLeft") left_alt_ = true;
    if (key.code == "AltRight") right_alt_ = true;
    // An Alt released outside the page is no longer held.
    if (!is_alt_key(key.code) && !alt && !alt_graph) left_alt_ = right_alt_ = false;
    key.right_alt = right_alt_ || alt_graph;
    key.left_alt = left_alt_ || (alt && !key.right_alt);

    Down out;
    if (is_alt_key(key.code)) {
        out.handled = true;  // the browser would move the focus to its menu
        return out;
    }
    const int index = keypad_index(key.code);
    if (index >= 0 && index <= 9 && (key.left_alt || key.right_alt) && !key.ctrl) {
        if (!repeat) {
            alt_code_ = (alt_code_ * 10 + index) % 256;
            alt_code_active_ = true;
        }
        out.handled = true;
        return out;
    }
    out.command = page_command(key);
    if (out.command != PageCommand::none) {
        out.handled = true;
        return out;
    }
    out.text = page_key_text(key);
    out.handled = !out.text.empty();
    return out;
}

std::string PageKeyTranslator::key_up(std::string_view code) {
    if (code == "AltLeft") left_alt_ = false;
    if (code == "AltRight") right_alt_ = false;
    if (!is_alt_key(code) || !alt_code_active_) return {};
    const int code_typed = alt_code_;
    alt_code_active_ = false;
    alt_code_ = 0;
    return code_typed != 0 ? chr(code_typed) : std::string();
}

void PageKeyTranslator::reset() {
    left_alt_ = right_alt_ = false;
    alt_code_active_ = false;
    alt_code_ = 0;
}

}  // namespace console
