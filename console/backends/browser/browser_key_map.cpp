#include "browser_key_map.h"

#include "cp437.h"

#include <utility>

namespace console {

namespace {

using pc_keyboard::Place;
using pc_keyboard::Press;

// The index in keys::nav_keys of a grey navigation key, or -1.
int grey_nav(std::string_view code) {
    constexpr std::string_view order[] = {"Home", "ArrowUp",   "PageUp",   "ArrowLeft", "ArrowRight",
                                          "End",  "ArrowDown", "PageDown", "Insert",    "Delete"};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        if (order[i] == code) return static_cast<int>(i);
    }
    return -1;
}

// The numeric keypad's digit keys and point: the digit (10 for the point), or -1.
int keypad_index(std::string_view code) {
    if (code == "NumpadDecimal") return 10;
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') return code[6] - '0';
    return -1;
}

// What a key of the numeric keypad types with Num Lock; 0 for other keys.
char keypad_character(std::string_view code) {
    if (const int index = keypad_index(code); index >= 0) return index == 10 ? '.' : static_cast<char>('0' + index);
    constexpr std::pair<std::string_view, char> operators[] = {
        {"NumpadDivide", '/'}, {"NumpadMultiply", '*'}, {"NumpadSubtract", '-'}, {"NumpadAdd", '+'}};
    for (const auto& [name, ch] : operators) {
        if (code == name) return ch;
    }
    return 0;
}

// The character a key of the main block types on a US keyboard, unshifted;
// 0 for keys that type none.
char us_character(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        return static_cast<char>(code[3] - 'A' + 'a');
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    constexpr std::pair<std::string_view, char> others[] = {
        {"Space", ' '},      {"Minus", '-'},     {"Equal", '='},          {"BracketLeft", '['}, {"BracketRight", ']'},
        {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},         {"Backquote", '`'},   {"Comma", ','},
        {"Period", '.'},     {"Slash", '/'},     {"IntlBackslash", '\\'},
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

int function_key_number(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return -1;
    int n = 0;
    for (const char ch : code.substr(1)) {
        if (ch < '0' || ch > '9') return -1;
        n = n * 10 + (ch - '0');
    }
    return n >= 1 && n <= 12 && code[1] != '0' ? n : -1;
}

// The keydown in the PC keyboard's terms.
Press press_of(const PageKey& k) {
    Press p;
    p.shift = k.shift;
    p.ctrl = k.ctrl;
    p.left_alt = k.left_alt;
    p.right_alt = k.right_alt;
    p.meta = k.meta;
    if (const int n = function_key_number(k.code); n > 0) {
        p.place = Place::function;
        p.number = n;
    } else if (const int nav = grey_nav(k.code); nav >= 0) {
        p.place = Place::navigation;
        p.number = nav;
    } else if (const char c = keypad_character(k.code)) {
        p.place = Place::keypad;
        p.keypad = c;
        // Num Lock and Shift: the layout gives a character for the digits, a name for the navigation keys.
        p.keypad_digits = single_character(k.key) != 0;
    } else if (k.code == "Escape") {
        p.place = Place::escape;
    } else if (k.code == "Enter" || k.code == "NumpadEnter") {
        p.place = Place::enter;
    } else if (k.code == "Tab") {
        p.place = Place::tab;
    } else if (k.code == "Backspace") {
        p.place = Place::backspace;
    } else if (const char us = us_character(k.code); us != 0 || national_key(k.code)) {
        p.place = Place::main;
        p.us = us;
        p.label = label_of(k);
        if (pc_keyboard::takes_host_char(p)) p.host_char = single_character(k.key);
    }
    return p;
}

bool is_alt_key(std::string_view code) { return code == "AltLeft" || code == "AltRight"; }

}  // namespace

HostCommand page_command(const PageKey& k) { return host_command(press_of(k), Host::page); }

std::string page_key_text(const PageKey& k) { return pc_keyboard::key_text(press_of(k)); }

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
        if (!repeat) alt_code_.digit(index);
        out.handled = true;
        return out;
    }
    out.command = page_command(key);
    if (out.command != HostCommand::none) {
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
    if (!is_alt_key(code)) return {};
    return alt_code_.release();
}

void PageKeyTranslator::reset() {
    left_alt_ = right_alt_ = false;
    alt_code_.reset();
}

}  // namespace console
