/*
 * Builds a Press from a key name in three steps: press_named turns the prefixes into modifier
 * flags, base_press finds the key for what is left, and the host character is filled in last
 * because it depends on the final Shift state. The result is meant for key_text, so the fields set
 * here are the ones its rules read.
 */
#include "key_names.h"

#include "cp437.h"

#include <console_keys>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace console::pc_keyboard {

namespace {

bool iequal(std::string_view a, std::string_view b) {
    // The casts matter: tolower is undefined for a negative char, which a byte of a UTF-8 name can
    // be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The characters a US keyboard types with Shift, and the key's own below them.
constexpr std::string_view shifted = "!@#$%^&*()_+{}|:\"~<>?";
// Paired with shifted by index, so both strings must keep the same length and order: '{' and '['
// both stand at index 12.
constexpr std::string_view unshifted = "1234567890-=[]\\;'`,./";

// The keys of the main block that type an ASCII character: the key's place
// (its unshifted character) and whether Shift types it.
std::optional<std::pair<char, bool>> main_key(char c) {
    if (c >= 'a' && c <= 'z') return std::pair{c, false};
    if (c >= 'A' && c <= 'Z') return std::pair{static_cast<char>(c - 'A' + 'a'), true};
    if ((c >= '0' && c <= '9') || c == ' ' || unshifted.find(c) != std::string_view::npos) return std::pair{c, false};
    if (const auto at = shifted.find(c); at != std::string_view::npos) return std::pair{unshifted[at], true};
    return std::nullopt;
}

// What the key at us types with the Shift given.
char32_t typed(char us, bool shift) {
    // The way back from main_key: '1' with Shift gives '!', while a key with no shifted form, such
    // as the space, gives itself.
    if (!shift) return static_cast<unsigned char>(us);
    if (us >= 'a' && us <= 'z') return static_cast<char32_t>(us - 'a' + 'A');
    if (const auto at = unshifted.find(us); at != std::string_view::npos)
        return static_cast<unsigned char>(shifted[at]);
    return static_cast<unsigned char>(us);
}

int function_number(std::string_view name) {
    // At most two digits get through, and a leading zero is refused, so "F01" is no key, nor is
    // "F0".
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f') || name[1] == '0') return -1;
    int n = 0;
    for (const char ch : name.substr(1)) {
        if (ch < '0' || ch > '9') return -1;
        n = n * 10 + (ch - '0');
    }
    return n <= 12 ? n : -1;
}

// The key without its modifiers; false for no key.
bool base_press(std::string_view name, Press& p) {
    if (const int n = function_number(name); n > 0) {
        p.place = Place::function;
        p.number = n;
        return true;
    }
    for (std::size_t i = 0; i < keys::nav_keys.size(); ++i) {
        if (!iequal(name, keys::nav_keys[i].name)) continue;
        p.place = Place::navigation;
        // The index itself is the key's number; key_text uses it to index the same table.
        p.number = static_cast<int>(i);
        return true;
    }
    constexpr std::pair<std::string_view, Place> named[] = {
        {"Esc", Place::escape}, {"Enter", Place::enter}, {"Tab", Place::tab}, {"Backspace", Place::backspace}};
    for (const auto& [n, place] : named) {
        if (!iequal(name, n)) continue;
        p.place = place;
        return true;
    }
    // Carries on as a one-character name, to be resolved by main_key below.
    if (iequal(name, "Space")) name = " ";
    if (name.size() == 7 && iequal(name.substr(0, 6), "Keypad") && name[6] >= '0' && name[6] <= '9') {
        p.place = Place::keypad;
        p.keypad = name[6];
        // Makes "Keypad7" type 7 rather than act as the navigation key on it.
        p.keypad_digits = true;
        return true;
    }
    if (name.size() == 1) {
        const auto key = main_key(name[0]);
        if (!key) return false;
        p.place = Place::main;
        p.us = key->first;
        p.label = static_cast<unsigned char>(key->first);
        // Overwrites the flag rather than adding to it: 'a' clears a Shift given as a prefix,
        // which is why press_named saves that flag beforehand.
        p.shift = key->second;
        return true;
    }
    // One character outside ASCII: typed as it is.
    std::size_t pos = 0;
    const auto cp = utf8_decode(name, pos);
    // The character must use up the whole name, so "ab" is refused here.
    if (!cp || pos != name.size() || *cp < 128) return false;
    p.place = Place::text;
    p.host_char = *cp;
    return true;
}

}  // namespace

std::optional<Press> press_named(std::string_view name) {
    Press p;
    constexpr std::string_view prefixes[] = {"Shift-", "Ctrl-", "Alt-"};
    for (bool more = true; more;) {
        more = false;
        for (const auto prefix : prefixes) {
            // A prefix is stripped only when something follows it: "Alt--" becomes the minus key
            // with Alt, but "Alt-" stays whole and then names no key. Passes repeat until one
            // strips nothing, which allows any order of prefixes.
            if (name.size() <= prefix.size() || !iequal(name.substr(0, prefix.size()), prefix)) continue;
            (prefix == prefixes[0] ? p.shift : prefix == prefixes[1] ? p.ctrl : p.left_alt) = true;
            name.remove_prefix(prefix.size());
            more = true;
        }
    }
    const bool shift = p.shift;
    if (!base_press(name, p)) return std::nullopt;
    p.shift = p.shift || shift;
    // "Shift-1" gets '!' here. With Ctrl or Alt the character stays 0, since key_text then goes by
    // the letter or the place.
    if (p.place == Place::main && takes_host_char(p)) p.host_char = typed(p.us, p.shift);
    return p;
}

}  // namespace console::pc_keyboard
