#include "term_input.h"

#include "cp437.h"

#include <console_keys>

#include <charconv>
#include <optional>

namespace console::term {

namespace {

constexpr char esc = '\x1b';

// A sequence longer than this is never a key or a reply we asked for.
constexpr std::size_t max_sequence = 4096;

using pc_keyboard::Place;
using pc_keyboard::Press;

Press at(Place place, int number = 0) {
    Press p;
    p.place = place;
    p.number = number;
    return p;
}

// A grey navigation key by its name in keys::nav_keys ("Home", "Up", ...).
Press nav(std::string_view name) {
    for (std::size_t i = 0; i < keys::nav_keys.size(); ++i) {
        if (keys::nav_keys[i].name == name) return at(Place::navigation, static_cast<int>(i));
    }
    return at(Place::other);
}

Press fkey(int n) { return at(Place::function, n); }

// The keypad's centre key (5 with Num Lock off).
Press centre() {
    Press p = at(Place::keypad);
    p.keypad = '5';
    return p;
}

// A key of the numeric keypad as it types with Num Lock: a digit, the point
// or an operator.
Press keypad_key(char c) {
    Press p = at(Place::keypad);
    p.keypad = c;
    p.keypad_digits = true;
    p.host_char = static_cast<unsigned char>(c);
    return p;
}

// The place on a US keyboard of an ASCII character: its unshifted character
// and whether Shift makes it.
std::pair<char, bool> us_place(char32_t ch) {
    if (ch >= 'A' && ch <= 'Z') return {static_cast<char>(ch - 'A' + 'a'), true};
    constexpr std::string_view shifted = "!@#$%^&*()_+{}|:\"<>?~", unshifted = "1234567890-=[]\\;',./`";
    if (const auto i = shifted.find(static_cast<char>(ch)); i != std::string_view::npos) return {unshifted[i], true};
    return {static_cast<char>(ch), false};
}

// The key that typed a character.
Press character(char32_t ch, bool ctrl = false, bool alt = false) {
    Press p;
    p.host_char = ch;
    p.ctrl = ctrl;
    p.left_alt = alt;
    if (ch >= 128) {
        p.place = Place::text;
        return p;
    }
    const auto [us, shift] = us_place(ch);
    p.place = Place::main;
    p.us = us;
    p.label = shift && us >= 'a' && us <= 'z' ? static_cast<char32_t>(us) : ch;
    p.shift = shift;
    return p;
}

// The key of one byte below 0x80 typed alone.
Press byte_key(unsigned char b) {
    switch (b) {
        case 0x00: return character('2', true);
        case 0x08: return at(Place::backspace);
        case 0x09: return at(Place::tab);
        case 0x0A: {
            Press p = at(Place::enter);
            p.ctrl = true;
            return p;
        }
        case 0x0D: return at(Place::enter);
        case 0x1B: return at(Place::escape);
        case 0x1C: return character('\\', true);
        case 0x1D: return character(']', true);
        case 0x1E: return character('^', true);
        case 0x1F: return character('_', true);
        case 0x7F: return at(Place::backspace);
        default: break;
    }
    if (b < 0x20) return character(static_cast<char32_t>('a' + b - 1), true);
    return character(b);
}

// The numbers of one CSI sequence: "97:65;2" is held as {{97, 65}, {2}}.
struct Params {
    char marker = 0;                       // '?', '>', '<' or '=' before the numbers
    std::vector<std::vector<int>> fields;  // ';' separated, each ':' separated; -1: left out
    // Gives the fallback for a position that is absent, empty or unreadable, so callers can ask
    // for one without checking sizes first.
    int get(std::size_t field, std::size_t sub, int fallback) const {
        if (field >= fields.size() || sub >= fields[field].size() || fields[field][sub] < 0) return fallback;
        return fields[field][sub];
    }
};

Params parse_params(std::string_view s) {
    Params p;
    if (!s.empty() && (s[0] == '?' || s[0] == '>' || s[0] == '<' || s[0] == '=')) {
        p.marker = s[0];
        s.remove_prefix(1);
    }
    // Empty text gives no fields at all, while a trailing ';' adds one that holds -1: "1;" becomes
    // {{1}, {-1}}.
    if (s.empty()) return p;
    p.fields.emplace_back();
    std::size_t i = 0;
    for (;;) {
        std::size_t j = i;
        while (j < s.size() && s[j] != ';' && s[j] != ':') ++j;
        int v = -1;
        if (j > i) {
            auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + j, v);
            // Too large a number counts as left out. So does one with a stray character in it,
            // where from_chars stops early with a value already stored.
            if (ec != std::errc() || ptr != s.data() + j) v = -1;
        }
        p.fields.back().push_back(v);
        if (j >= s.size()) break;
        if (s[j] == ';') p.fields.emplace_back();
        i = j + 1;
    }
    return p;
}

// Applies an xterm modifier parameter (1 + bits: shift 1, alt 2, ctrl 4,
// super 8, hyper 16, meta 32). False for keys held with the desktop's
// modifiers, which the PC never saw.
bool apply_modifiers(Press& k, int m) {
    if (m <= 1) return true;
    const int bits = m - 1;
    if (bits & (8 | 16)) return false;
    k.shift = k.shift || (bits & 1);
    k.left_alt = k.left_alt || (bits & (2 | 32));
    k.ctrl = k.ctrl || (bits & 4);
    return true;
}

std::optional<Press> tilde_key(int n) {
    switch (n) {
        case 1:
        case 7: return nav("Home");
        case 2: return nav("Ins");
        case 3: return nav("Del");
        case 4:
        case 8: return nav("End");
        case 5: return nav("PgUp");
        case 6: return nav("PgDn");
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return fkey(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return fkey(n - 11);
        case 23:
        case 24: return fkey(n - 12);
        default: return std::nullopt;
    }
}

std::optional<Press> letter_key(char final) {
    switch (final) {
        case 'A': return nav("Up");
        case 'B': return nav("Down");
        case 'C': return nav("Right");
        case 'D': return nav("Left");
        case 'E': return centre();
        case 'H': return nav("Home");
        case 'F': return nav("End");
        case 'P': return fkey(1);
        case 'Q': return fkey(2);
        case 'R': return fkey(3);
        case 'S': return fkey(4);
        default: return std::nullopt;
    }
}

// The keyboard protocol's key numbers: Unicode for text keys, a private
// range for the keypad and other keys of their own.
std::optional<Press> protocol_key(int code) {
    switch (code) {
        case 9: return at(Place::tab);
        case 13: return at(Place::enter);
        case 27: return at(Place::escape);
        case 8:
        case 127: return at(Place::backspace);
        default: break;
    }
    if (code >= 57399 && code <= 57408) return keypad_key(static_cast<char>('0' + code - 57399));
    constexpr const char* keypad[] = {".",  "/",    "*",    "-",    "+",    "Enter", "=",   ",",   "Left",  "Right",
                                      "Up", "Down", "PgUp", "PgDn", "Home", "End",   "Ins", "Del", "Centre"};
    if (code >= 57409 && code <= 57427) {
        const std::string_view k = keypad[code - 57409];
        if (k == "=" || k == ",") return character(static_cast<char32_t>(k[0]));  // keys the PC's keypad lacks
        if (k.size() == 1) return keypad_key(k[0]);
        if (k == "Enter") return at(Place::enter);
        if (k == "Centre") return centre();
        return nav(k);
    }
    if (code < 32 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || (code >= 57344 && code <= 63743)) {
        return std::nullopt;
    }
    return character(static_cast<char32_t>(code));
}

// One CSI sequence: parameter bytes, intermediates and the final byte.
void csi_event(std::string_view params, std::string_view inter, char final, std::vector<InputEvent>& out) {
    const Params p = parse_params(params);
    InputEvent e;
    if (p.marker == '?' && inter.empty() && (final == 'c' || final == 'u')) {
        e.kind = final == 'c' ? InputEvent::Kind::device_attributes : InputEvent::Kind::keyboard_flags;
        for (const auto& f : p.fields) e.params.push_back(f.empty() ? -1 : f[0]);
        out.push_back(std::move(e));
        return;
    }
    if (p.marker != 0 || !inter.empty()) return;
    if (final == 't') {
        if (p.get(0, 0, 0) == 6) {
            e.kind = InputEvent::Kind::cell_size;
            e.params = {p.get(1, 0, 0), p.get(2, 0, 0)};
            out.push_back(std::move(e));
        }
        return;
    }
    std::optional<Press> k;
    int mods = p.get(1, 0, 1);
    if (final == '~') {
        const int n = p.get(0, 0, 0);
        if (n == 27) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
            k = protocol_key(p.get(2, 0, 0));
        } else {
            k = tilde_key(n);
        }
    } else if (final == 'u') {
        if (p.get(1, 1, 1) == 3) return;  // a key's release
        const int code = p.get(0, 0, 0);
        const int shifted = p.get(0, 1, 0);
        const bool shift_only = mods == 2;
        k = protocol_key(shift_only && shifted > 0 ? shifted : code);
        if (k && k->host_char != 0 && shift_only) mods = 1;  // the shifted character says it all
    } else if (final == 'Z') {
        k = at(Place::tab);
        k->shift = true;
    } else {
        k = letter_key(final);
    }
    if (!k || !apply_modifiers(*k, mods)) return;
    e.key = *k;
    out.push_back(std::move(e));
}

void key_event(Press k, std::vector<InputEvent>& out) {
    InputEvent e;
    e.key = k;
    out.push_back(std::move(e));
}

// The length of the UTF-8 sequence that a lead byte starts (0: not a lead byte).
std::size_t utf8_length(unsigned char b) {
    // Looks at the lead byte's top bits alone; whether the bytes after it fit is left to
    // utf8_decode.
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0;
}

// done means that bytes were consumed, perhaps without an event. need_more means that nothing was
// added to the output, so the same bytes can be parsed again once more have come.
enum class Step { done, need_more };

// A byte other than Esc at s[i]: a control key, an ASCII key, or a UTF-8 character.
Step parse_plain(std::string_view s, std::size_t i, bool flush, std::size_t& next, std::vector<InputEvent>& out) {
    const std::size_t len = utf8_length(static_cast<unsigned char>(s[i]));
    if (len == 1) {
        key_event(byte_key(static_cast<unsigned char>(s[i])), out);
        next = i + 1;
        return Step::done;
    }
    if (len == 0) {  // a stray byte
        next = i + 1;
        return Step::done;
    }
    if (i + len > s.size()) {
        if (!flush) return Step::need_more;
        next = s.size();
        return Step::done;
    }
    std::size_t pos = i;
    if (const auto cp = utf8_decode(s, pos)) {
        key_event(character(*cp), out);
        next = pos;
    } else {
        next = i + 1;
    }
    return Step::done;
}

// Esc [ or Esc O at s[i], with at least one byte after it: CSI, SS3 or the
// Linux console's function keys.
Step parse_csi(std::string_view s, std::size_t i, bool flush, std::size_t& next, std::vector<InputEvent>& out) {
    if (s[i + 1] == 'O') {  // SS3: F1-F4 and the cursor keys in application mode
        auto k = letter_key(s[i + 2]);
        if (s[i + 2] == 'M') k = at(Place::enter);
        if (k) key_event(*k, out);
        next = i + 3;
        return Step::done;
    }
    // The Linux console's F1-F5: CSI [ A .. E.
    if (s[i + 2] == '[') {
        if (i + 3 >= s.size()) {
            if (!flush) return Step::need_more;
            next = s.size();
            return Step::done;
        }
        const char f = s[i + 3];
        if (f >= 'A' && f <= 'E') key_event(fkey(1 + (f - 'A')), out);
        next = i + 4;
        return Step::done;
    }
    std::size_t j = i + 2;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
    const std::size_t inter_start = j;
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F) ++j;
    if (j >= s.size()) {
        if (!flush && j - i < max_sequence) return Step::need_more;
        next = s.size();
        return Step::done;
    }
    const auto f = static_cast<unsigned char>(s[j]);
    if (f < 0x40 || f > 0x7E) {  // malformed: dropped up to the odd byte
        next = j;
        return Step::done;
    }
    csi_event(s.substr(i + 2, inter_start - (i + 2)), s.substr(inter_start, j - inter_start), static_cast<char>(f),
              out);
    next = j + 1;
    return Step::done;
}

// Esc _ G at s[i]: a graphics protocol reply, up to ST.
Step parse_graphics_reply(std::string_view s, std::size_t i, bool flush, std::size_t& next,
                          std::vector<InputEvent>& out) {
    const std::size_t st = s.find("\x1b\\", i + 3);
    if (st == std::string_view::npos) {
        if (!flush && s.size() - i < max_sequence) return Step::need_more;
        next = s.size();
        return Step::done;
    }
    const std::string_view body = s.substr(i + 3, st - (i + 3));
    const std::size_t semi = body.find(';');
    InputEvent e;
    e.kind = InputEvent::Kind::graphics_reply;
    e.text = std::string(semi == std::string_view::npos ? std::string_view() : body.substr(semi + 1));
    out.push_back(std::move(e));
    next = st + 2;
    return Step::done;
}

// Parses one key or sequence at s[i]; sets next to the first byte after it.
Step parse_one(std::string_view s, std::size_t i, bool flush, std::size_t& next, std::vector<InputEvent>& out) {
    if (static_cast<unsigned char>(s[i]) != 0x1B) return parse_plain(s, i, flush, next, out);
    // Esc: alone, the start of a sequence, or Alt with the next key.
    if (i + 1 >= s.size()) {
        if (!flush) return Step::need_more;
        key_event(at(Place::escape), out);
        next = i + 1;
        return Step::done;
    }
    const char c = s[i + 1];
    if (c == '[' || c == 'O') {
        if (i + 2 < s.size()) return parse_csi(s, i, flush, next, out);
        if (!flush) return Step::need_more;
        key_event(character(static_cast<unsigned char>(c), false, true), out);
        next = i + 2;
        return Step::done;
    }
    if (c == '_' && i + 2 < s.size() && s[i + 2] == 'G') return parse_graphics_reply(s, i, flush, next, out);
    if (c == '_' && i + 2 >= s.size() && !flush) return Step::need_more;
    if (c == esc) {  // Esc twice: the first one alone
        key_event(at(Place::escape), out);
        next = i + 1;
        return Step::done;
    }
    // Alt and a key.
    std::vector<InputEvent> inner;
    std::size_t after = 0;
    if (parse_one(s, i + 1, flush, after, inner) == Step::need_more) return Step::need_more;
    for (auto& e : inner) {
        if (e.kind == InputEvent::Kind::key) e.key.left_alt = true;
        out.push_back(std::move(e));
    }
    next = after;
    return Step::done;
}

}  // namespace

ParsedInput parse_input(std::string_view bytes, bool flush) {
    ParsedInput r;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t next = i;
        // With flush set parse_one does not ask for more, so the loop then runs to the end of the
        // buffer.
        if (parse_one(bytes, i, flush, next, r.events) == Step::need_more) break;
        i = next;
    }
    r.used = i;
    return r;
}

bool ctrl_character(const Press& k, char32_t ch) {
    return k.place == Place::main && k.host_char == ch && k.ctrl && !k.left_alt;
}

char32_t plain_character(const Press& k) {
    if (k.place != Place::main || k.ctrl || k.left_alt || k.host_char <= 32 || k.host_char >= 127) return 0;
    return k.host_char;
}

}  // namespace console::term
