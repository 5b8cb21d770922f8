// PC keys by name: every key script name (and character) gives the key text
// the key script gives for it, through the PC keyboard's rules, and what is no key's name
// gives nothing.
#include "key_names.h"
#include "keyscript.h"

#include <gtest/gtest.h>

#include <string>

namespace console::pc_keyboard {
namespace {

std::string text_of(std::string_view name) {
    const auto press = press_named(name);
    return press ? key_text(*press) : std::string("(none)");
}

TEST(KeyNames, GiveTheKeyScriptsKeys) {
    const char* names[] = {
        "Esc",
        "Alt-Esc",
        "Enter",
        "Ctrl-Enter",
        "Alt-Enter",
        "Tab",
        "Shift-Tab",
        "Ctrl-Tab",
        "Alt-Tab",
        "Backspace",
        "Ctrl-Backspace",
        "Alt-Backspace",
        "Space",
        "F1",
        "Shift-F1",
        "Ctrl-F5",
        "Alt-F3",
        "F10",
        "F12",
        "Home",
        "Ctrl-Home",
        "Alt-Home",
        "Up",
        "PgUp",
        "Left",
        "Ctrl-Left",
        "Right",
        "End",
        "Down",
        "PgDn",
        "Ctrl-PgDn",
        "Ins",
        "Del",
        "Ctrl-Del",
        "a",
        "z",
        "A",
        "Shift-a",
        "Ctrl-c",
        "Ctrl-C",
        "Alt-x",
        "Alt-=",
        "Alt--",
        "5",
        "=",
        "!",
        "~",
        "?",
        "\"",
        "Ctrl-[",
        "Ctrl-]",
        "Ctrl-2",
        "Ctrl-6",
        "Ctrl--",
        "shift-f1",
        "ctrl-home",
    };
    for (const std::string name : names) {
        // A key script types a character outside angle brackets as itself.
        const auto expected = name.size() == 1 ? name : key_for_name(name);
        ASSERT_TRUE(expected) << name;
        EXPECT_EQ(text_of(name), *expected) << name;
    }
}

TEST(KeyNames, TakeModifiersTogetherAndTheKeypad) {
    const std::pair<const char*, std::string> cases[] = {
        {"Ctrl-Shift-a", std::string(1, '\x01')},  // Ctrl rules over Shift for a letter
        {"Shift-Ctrl-a", std::string(1, '\x01')},
        {"Shift-1", "!"},
        {"Keypad7", "7"},
        {"\xc3\xa9", "\x82"},  // é as typed: its code page 437 code
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(text_of(name), expected) << name;
    const auto alt_digit = press_named("Alt-Keypad1");
    ASSERT_TRUE(alt_digit);
    EXPECT_EQ(alt_digit->place, Place::keypad);
    EXPECT_TRUE(alt_digit->left_alt);
}

TEST(KeyNames, NoKeyForWhatNamesNone) {
    for (const char* name :
         {"", "Alt-", "Ctrl-", "F0", "F13", "F1x", "Keypad", "Keypad12", "Enterr", "ab", "\x01", "\xc3", "Hyper-a"}) {
        EXPECT_FALSE(press_named(name)) << name;
    }
}

}  // namespace
}  // namespace console::pc_keyboard
