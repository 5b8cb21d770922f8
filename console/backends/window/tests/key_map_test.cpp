// SDL key events to the PC keyboard's presses, the window's own keys, and
// the translator that pairs key events with text events.
#include "key_map.h"
#include "presses.h"
#include "us_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace console {
namespace {

// An extended key text: a zero byte followed by the code, so ext(72) is the two bytes 0 and 72.
// The zero is built by count because a string made from the literal "\0" would end before it and
// be empty.
std::string ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }
// A key text of one byte. Codes above 127 fit too: chr(130) is the e acute of code page 437, not
// its UTF-8 form.
std::string chr(int code) { return std::string(1, static_cast<char>(code)); }

// A key by its place (scancode) and label (keycode) in the host's layout.
KeyDown key(SDL_Scancode sc, SDL_Keycode kc, std::uint16_t mods = KMOD_NONE) { return {sc, kc, mods}; }
// Takes the label from the US layout, so place and label agree. Cases about another layout, such
// as AZERTY, use key and give both.
KeyDown plain(SDL_Scancode sc, std::uint16_t mods = KMOD_NONE) { return {sc, us_keycode(sc), mods}; }

// Test names from the cases' descriptions.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    // Google Test accepts only letters, digits and underscores in these names, so other characters
    // become underscores. The cast is needed because isalnum is undefined for negative char
    // values.
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    // The index keeps names distinct when two descriptions differ only in punctuation: "Ctrl-C
    // without text", the fourth sequence, becomes Ctrl_C_without_text_3.
    return name + "_" + std::to_string(info.index);
}

// One row of the press table: an SDL key, the character the host made of it (0 for none) and the
// press expected from the two.
struct PressCase {
    const char* what;
    KeyDown key;
    char32_t host_char;
    pc_keyboard::Press press;  // its host_char is the case's
};

// Google Test finds this by the argument's type, so it must stay in the same namespace as
// PressCase. A failure then shows the description instead of the struct's raw bytes.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.what; }

class KeyPress : public ::testing::TestWithParam<PressCase> {};

// SDL's key events in the PC keyboard's terms; the key texts of the presses
// are the keyboard's own tests (pc_keyboard_test.cpp), case for case.
TEST_P(KeyPress, IsThePressOfThePcKeyboard) {
    const PressCase& c = GetParam();
    // The expected press is completed with the row's own character here, so a row states that
    // character once and the two sides cannot drift apart.
    EXPECT_EQ(press_of(c.key, c.host_char), pc_keyboard::presses::with_host(c.press, c.host_char)) << c.what;
}

using namespace pc_keyboard::presses;
using pc_keyboard::Place;

// The two arguments of main_key are place and label. They differ only where the layout does, as
// for 'q' and 'a' on AZERTY, and Shift does not change them. The numbers for navi run from 0:
// Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del. The flag of pad is Num Lock turned round
// by Shift: either one alone gives true, both or neither give false. Left and right Shift or Ctrl
// expect the same press, but the right Alt expects another modifier than the left, because it may
// be AltGr.
const PressCase press_cases[] = {
    // Characters come from the host, in code page 437.
    {"letter", plain(SDL_SCANCODE_A), U'a', main_key('a', 'a', none)},
    {"shifted letter", plain(SDL_SCANCODE_A, KMOD_LSHIFT), U'A', main_key('a', 'a', S)},
    {"digit", plain(SDL_SCANCODE_5), U'5', main_key('5', '5', none)},
    {"shifted symbol of the layout", plain(SDL_SCANCODE_7, KMOD_LSHIFT), U'/', main_key('7', '7', S)},
    {"space", plain(SDL_SCANCODE_SPACE), U' ', main_key(' ', ' ', none)},
    {"e acute", plain(SDL_SCANCODE_2), U'\u00E9', main_key('2', '2', none)},
    {"section sign is code 21", plain(SDL_SCANCODE_GRAVE), U'\u00A7', main_key('`', '`', none)},
    {"pound sign", plain(SDL_SCANCODE_3, KMOD_LSHIFT), U'\u00A3', main_key('3', '3', S)},
    {"sharp s", plain(SDL_SCANCODE_MINUS), U'\u00DF', main_key('-', '-', none)},
    {"euro has no code", plain(SDL_SCANCODE_E), U'\u20AC', main_key('e', 'e', none)},
    {"no character yet", plain(SDL_SCANCODE_A), 0, main_key('a', 'a', none)},
    // Ctrl and a letter by its label; national layouts keep the PC codes.
    {"Ctrl-A", plain(SDL_SCANCODE_A, KMOD_LCTRL), 0, main_key('a', 'a', C)},
    {"Ctrl-C", plain(SDL_SCANCODE_C, KMOD_RCTRL), 0, main_key('c', 'c', C)},
    {"Ctrl-Shift-Z", plain(SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT), 0, main_key('z', 'z', S | C)},
    {"Ctrl and the key labelled A on AZERTY", key(SDL_SCANCODE_Q, 'a', KMOD_LCTRL), 0, main_key('q', 'a', C)},
    {"Ctrl and a Cyrillic letter: its place", key(SDL_SCANCODE_C, 0x0441, KMOD_LCTRL), 0, main_key('c', 0x0441, C)},
    {"Ctrl-[", plain(SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL), 0, main_key('[', '[', C)},
    {"Ctrl-2", plain(SDL_SCANCODE_2, KMOD_LCTRL), 0, main_key('2', '2', C)},
    {"Ctrl and a digit without a code", plain(SDL_SCANCODE_5, KMOD_LCTRL), 0, main_key('5', '5', C)},
    // Alt and a letter: the letter key's PC scan code.
    {"Alt-Q", plain(SDL_SCANCODE_Q, KMOD_LALT), U'q', main_key('q', 'q', A)},
    {"Alt-P", plain(SDL_SCANCODE_P, KMOD_LALT), 0, main_key('p', 'p', A)},
    {"Alt-A", plain(SDL_SCANCODE_A, KMOD_LALT), 0, main_key('a', 'a', A)},
    {"Alt-L", plain(SDL_SCANCODE_L, KMOD_LALT), 0, main_key('l', 'l', A)},
    {"Alt-Z", plain(SDL_SCANCODE_Z, KMOD_LALT), 0, main_key('z', 'z', A)},
    {"Alt-M", plain(SDL_SCANCODE_M, KMOD_LALT | KMOD_LSHIFT), 0, main_key('m', 'm', S | A)},
    {"Alt and the key labelled A on AZERTY", key(SDL_SCANCODE_Q, 'a', KMOD_LALT), 0, main_key('q', 'a', A)},
    {"Alt-1", plain(SDL_SCANCODE_1, KMOD_LALT), 0, main_key('1', '1', A)},
    {"Alt-0", plain(SDL_SCANCODE_0, KMOD_LALT), 0, main_key('0', '0', A)},
    {"Alt-minus", plain(SDL_SCANCODE_MINUS, KMOD_LALT), 0, main_key('-', '-', A)},
    {"Alt-=", plain(SDL_SCANCODE_EQUALS, KMOD_LALT), U'=', main_key('=', '=', A)},
    {"Alt and a key without a code", plain(SDL_SCANCODE_COMMA, KMOD_LALT), 0, main_key(',', ',', A)},
    // The right Alt: Alt where the host ignores it, AltGr where it makes a character.
    {"right Alt the host ignored", plain(SDL_SCANCODE_Q, KMOD_RALT), U'q', main_key('q', 'q', R)},
    {"right Alt with no character", plain(SDL_SCANCODE_EQUALS, KMOD_RALT), 0, main_key('=', '=', R)},
    {"right Alt with a digit", plain(SDL_SCANCODE_3, KMOD_RALT), U'3', main_key('3', '3', R)},
    {"AltGr makes @", plain(SDL_SCANCODE_Q, KMOD_RALT), U'@', main_key('q', 'q', R)},
    {"AltGr makes a brace", plain(SDL_SCANCODE_7, KMOD_RALT), U'{', main_key('7', '7', R)},
    {"AltGr makes a character without a code", plain(SDL_SCANCODE_E, KMOD_RALT), U'\u20AC', main_key('e', 'e', R)},
    // Function keys: plain, Shift, Ctrl, Alt.
    {"F1", plain(SDL_SCANCODE_F1), 0, fn(1, none)},
    {"F10", plain(SDL_SCANCODE_F10), 0, fn(10, none)},
    {"Shift-F1", plain(SDL_SCANCODE_F1, KMOD_LSHIFT), 0, fn(1, S)},
    {"Shift-F10", plain(SDL_SCANCODE_F10, KMOD_RSHIFT), 0, fn(10, S)},
    {"Ctrl-F1", plain(SDL_SCANCODE_F1, KMOD_LCTRL), 0, fn(1, C)},
    {"Ctrl-F10", plain(SDL_SCANCODE_F10, KMOD_LCTRL), 0, fn(10, C)},
    {"Alt-F1", plain(SDL_SCANCODE_F1, KMOD_LALT), 0, fn(1, A)},
    {"Alt-F3", plain(SDL_SCANCODE_F3, KMOD_LALT), 0, fn(3, A)},
    {"Alt-F4", plain(SDL_SCANCODE_F4, KMOD_LALT), 0, fn(4, A)},
    {"Alt-F10", plain(SDL_SCANCODE_F10, KMOD_RALT), 0, fn(10, R)},
    {"Alt goes before Ctrl", plain(SDL_SCANCODE_F2, KMOD_LALT | KMOD_LCTRL), 0, fn(2, C | A)},
    {"F11", plain(SDL_SCANCODE_F11), 0, fn(11, none)},
    {"Shift-F12", plain(SDL_SCANCODE_F12, KMOD_LSHIFT), 0, fn(12, S)},
    // Navigation keys.
    {"Up", plain(SDL_SCANCODE_UP), 0, navi(1, none)},
    {"Left", plain(SDL_SCANCODE_LEFT), 0, navi(3, none)},
    {"Right", plain(SDL_SCANCODE_RIGHT), 0, navi(4, none)},
    {"Down", plain(SDL_SCANCODE_DOWN), 0, navi(6, none)},
    {"Home", plain(SDL_SCANCODE_HOME), 0, navi(0, none)},
    {"End", plain(SDL_SCANCODE_END), 0, navi(5, none)},
    {"PgUp", plain(SDL_SCANCODE_PAGEUP), 0, navi(2, none)},
    {"PgDn", plain(SDL_SCANCODE_PAGEDOWN), 0, navi(7, none)},
    {"Ins", plain(SDL_SCANCODE_INSERT), 0, navi(8, none)},
    {"Del", plain(SDL_SCANCODE_DELETE), 0, navi(9, none)},
    {"Shift-Up is Up", plain(SDL_SCANCODE_UP, KMOD_LSHIFT), 0, navi(1, S)},
    {"Ctrl-Left", plain(SDL_SCANCODE_LEFT, KMOD_LCTRL), 0, navi(3, C)},
    {"Ctrl-Right", plain(SDL_SCANCODE_RIGHT, KMOD_LCTRL), 0, navi(4, C)},
    {"Ctrl-End", plain(SDL_SCANCODE_END, KMOD_LCTRL), 0, navi(5, C)},
    {"Ctrl-PgDn", plain(SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL), 0, navi(7, C)},
    {"Ctrl-Home", plain(SDL_SCANCODE_HOME, KMOD_RCTRL), 0, navi(0, C)},
    {"Ctrl-PgUp", plain(SDL_SCANCODE_PAGEUP, KMOD_LCTRL), 0, navi(2, C)},
    {"Alt-Home", plain(SDL_SCANCODE_HOME, KMOD_LALT), 0, navi(0, A)},
    // The numeric keypad: Num Lock and Shift choose digits or navigation.
    {"keypad 8 with Num Lock", plain(SDL_SCANCODE_KP_8, KMOD_NUM), U'8', pad('8', true, none)},
    {"keypad 8 without Num Lock", plain(SDL_SCANCODE_KP_8), 0, pad('8', false, none)},
    {"keypad 8 with Num Lock and Shift", plain(SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT), 0, pad('8', false, S)},
    {"keypad 8 with Shift alone", plain(SDL_SCANCODE_KP_8, KMOD_LSHIFT), 0, pad('8', true, S)},
    {"keypad 5 with Num Lock", plain(SDL_SCANCODE_KP_5, KMOD_NUM), 0, pad('5', true, none)},
    {"keypad 5 without Num Lock", plain(SDL_SCANCODE_KP_5), 0, pad('5', false, none)},
    {"keypad point", plain(SDL_SCANCODE_KP_PERIOD, KMOD_NUM), 0, pad('.', true, none)},
    {"keypad Del", plain(SDL_SCANCODE_KP_PERIOD), 0, pad('.', false, none)},
    {"Ctrl and keypad Home", plain(SDL_SCANCODE_KP_7, KMOD_LCTRL | KMOD_NUM), 0, pad('7', true, C)},
    {"keypad minus", plain(SDL_SCANCODE_KP_MINUS, KMOD_NUM), 0, pad('-', true, none)},
    {"Alt and a keypad digit alone gives nothing", plain(SDL_SCANCODE_KP_4, KMOD_LALT), 0, pad('4', false, A)},
    // Keys with codes of their own.
    {"Enter", plain(SDL_SCANCODE_RETURN), 0, at(Place::enter, none)},
    {"keypad Enter", plain(SDL_SCANCODE_KP_ENTER), 0, at(Place::enter, none)},
    {"Ctrl-Enter", plain(SDL_SCANCODE_RETURN, KMOD_LCTRL), 0, at(Place::enter, C)},
    {"Esc", plain(SDL_SCANCODE_ESCAPE), 0, at(Place::escape, none)},
    {"Alt-Esc", plain(SDL_SCANCODE_ESCAPE, KMOD_LALT), 0, at(Place::escape, A)},
    {"Backspace", plain(SDL_SCANCODE_BACKSPACE), 0, at(Place::backspace, none)},
    {"Ctrl-Backspace", plain(SDL_SCANCODE_BACKSPACE, KMOD_LCTRL), 0, at(Place::backspace, C)},
    {"Tab", plain(SDL_SCANCODE_TAB), 0, at(Place::tab, none)},
    {"Shift-Tab", plain(SDL_SCANCODE_TAB, KMOD_LSHIFT), 0, at(Place::tab, S)},
    // Keys that give nothing.
    {"the desktop's Super key combinations", plain(SDL_SCANCODE_L, KMOD_LGUI), U'l', main_key('l', 'l', M)},
    {"a modifier alone", plain(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), 0, at(Place::other, S)},
    {"Caps Lock", plain(SDL_SCANCODE_CAPSLOCK), 0, at(Place::other, none)},

};

// Runs the test once for each row of the table, under names such as letter_0. A row added to the
// table needs no other change.
INSTANTIATE_TEST_SUITE_P(Table, KeyPress, ::testing::ValuesIn(press_cases), case_name<PressCase>);

// Goes all the way from an SDL key to the bytes a program reads, with one sample for each rule
// that the press table checks only halfway.
TEST(KeyMap, KeyTextIsTheKeyboardsTextOfThePress) {
    // With Alt the host's q must not come through: the result is the zero byte and the key's scan
    // code, 16.
    EXPECT_EQ(key_text(plain(SDL_SCANCODE_Q, KMOD_LALT), U'q'), ext(16));
    // Ctrl follows the label, not the place: the key labelled A gives 1, where the letter Q would
    // give 17.
    EXPECT_EQ(key_text(key(SDL_SCANCODE_Q, 'a', KMOD_LCTRL), 0), chr(1));
    // Without Num Lock the keypad's 8 is the Up arrow, so it gives the same text as that key.
    EXPECT_EQ(key_text(plain(SDL_SCANCODE_KP_8), 0), ext(72));
    // Super combinations belong to the desktop, so the result is empty although the host supplied
    // a character.
    EXPECT_EQ(key_text(plain(SDL_SCANCODE_L, KMOD_LGUI), U'l'), "");
}

// Two questions asked of a key before it is translated: does the window keep it for itself, and
// must its text wait for the character the host may send?
TEST(KeyMap, HostCommandsAndWhichKeysWaitForTheHostsCharacter) {
    EXPECT_EQ(window_command(plain(SDL_SCANCODE_RETURN, KMOD_LALT)), HostCommand::toggle_fullscreen);
    EXPECT_EQ(window_command(plain(SDL_SCANCODE_KP_ENTER, KMOD_RALT)), HostCommand::toggle_fullscreen);
    // An extra modifier turns the command off, so Ctrl-Alt-Enter is left to the program.
    EXPECT_EQ(window_command(plain(SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL)), HostCommand::none);
    EXPECT_EQ(window_command(plain(SDL_SCANCODE_RETURN)), HostCommand::none);
    // Num Lock is a state and not a held modifier, so F12 must still mute while it is on. Shift,
    // in the next check, does count.
    EXPECT_EQ(window_command(plain(SDL_SCANCODE_F12, KMOD_NUM)), HostCommand::toggle_mute);
    EXPECT_EQ(window_command(plain(SDL_SCANCODE_F12, KMOD_LSHIFT)), HostCommand::none);
    // Alt-F4 is no window command here. The press table expects it to arrive as an ordinary
    // function key press.
    EXPECT_EQ(window_command(plain(SDL_SCANCODE_F4, KMOD_LALT)), HostCommand::none);
    // Captures and volume; the same keys otherwise (F5 alone, Shift, both
    // Ctrl and Alt) stay the program's.
    const struct {
        // Each row is a key, the modifiers held and the command expected. The rows that expect
        // none matter as much as the others: they fail if a command starts to accept more
        // combinations than it should.
        SDL_Scancode sc;
        std::uint16_t mods;
        HostCommand command;
    } captures[] = {
        {SDL_SCANCODE_F5, KMOD_LCTRL, HostCommand::screenshot},
        {SDL_SCANCODE_F5, KMOD_RCTRL, HostCommand::screenshot},
        {SDL_SCANCODE_F5, KMOD_LALT, HostCommand::screenshot_shown},
        {SDL_SCANCODE_F7, KMOD_LCTRL, HostCommand::toggle_recording},
        {SDL_SCANCODE_F11, KMOD_LCTRL, HostCommand::volume_down},
        {SDL_SCANCODE_F12, KMOD_RCTRL, HostCommand::volume_up},
        {SDL_SCANCODE_F5, KMOD_NONE, HostCommand::none},
        {SDL_SCANCODE_F5, KMOD_LSHIFT | KMOD_LCTRL, HostCommand::none},
        {SDL_SCANCODE_F5, KMOD_LALT | KMOD_LCTRL, HostCommand::none},
        {SDL_SCANCODE_F7, KMOD_LALT, HostCommand::none},
        {SDL_SCANCODE_F11, KMOD_NONE, HostCommand::none},
        {SDL_SCANCODE_F12, KMOD_LALT, HostCommand::none},
    };
    // These rows have no description, so a failure prints the scancode and the modifier bits to
    // tell which one it was.
    for (const auto& c : captures) EXPECT_EQ(window_command(plain(c.sc, c.mods)), c.command) << c.sc << " " << c.mods;

    EXPECT_TRUE(takes_host_char(plain(SDL_SCANCODE_A)));
    // Shift and Caps Lock only change which character the host makes, so the key still waits for
    // it.
    EXPECT_TRUE(takes_host_char(plain(SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_CAPS)));
    // The right Alt must wait, since only the host's character shows whether it acted as AltGr.
    // The left Alt and Ctrl, checked next, settle the key text without one.
    EXPECT_TRUE(takes_host_char(plain(SDL_SCANCODE_Q, KMOD_RALT)));
    EXPECT_FALSE(takes_host_char(plain(SDL_SCANCODE_A, KMOD_LALT)));
    EXPECT_FALSE(takes_host_char(plain(SDL_SCANCODE_A, KMOD_LCTRL)));
    // A keypad digit does not wait even with Num Lock on, when the host may send a character for
    // it as well.
    EXPECT_FALSE(takes_host_char(plain(SDL_SCANCODE_KP_8, KMOD_NUM)));
    EXPECT_FALSE(takes_host_char(plain(SDL_SCANCODE_F1)));
}

// ---------------------------------------------------------------- event sequences

struct Event {
    // One step of a sequence, played as one call on the translator. The key matters for down,
    // repeat and up, and utf8 only for text; the other kinds carry no data and leave both empty.
    enum Kind { down, repeat, up, text, end, reset, consumed } kind;
    KeyDown key{};
    std::string utf8;
};

Event D(KeyDown k) { return {Event::down, k, {}}; }
Event Rep(KeyDown k) { return {Event::repeat, k, {}}; }
// A release is known by its place alone. The test passes on only the scancode, so label and
// modifiers are fillers.
Event U(SDL_Scancode sc) { return {Event::up, KeyDown{sc, SDLK_UNKNOWN, 0}, {}}; }
// Holds the bytes just as the host would send them, so a case can also contain UTF-8 that is
// malformed.
Event T(std::string s) { return {Event::text, {}, std::move(s)}; }
// Marks the end of one batch of host events. Where it stands decides whether a text arrives in the
// same batch as its key or in a later one.
Event E() { return {Event::end, {}, {}}; }
// Stands for lost focus: what was typed so far towards an Alt code must be forgotten.
Event Reset() { return {Event::reset, {}, {}}; }
// Stands for a key that the window took as its own command, whose text may still follow.
Event Used() { return {Event::consumed, {}, {}}; }

// The expected list holds one string for each key text, in order. An empty list means that the
// whole sequence must give nothing.
struct SequenceCase {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> expected;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.what; }

class KeySequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KeySequence, GivesTheKeyTexts) {
    const SequenceCase& c = GetParam();
    // A fresh translator for each case: state carries over from one event to the next, which is
    // what these cases test, but not from one case to another.
    KeyTranslator t;
    std::vector<std::string> out;
    for (const Event& e : c.events) {
        switch (e.kind) {
            // The flag tells a repeat from a first press. It matters for Alt codes, where a digit
            // held down must count once, while letters and arrows do repeat.
            case Event::down: t.key_down(e.key, false, out); break;
            case Event::repeat: t.key_down(e.key, true, out); break;
            // A release can add to the output too: an Alt code is complete only when Alt goes up.
            case Event::up: t.key_up(e.key.scancode, out); break;
            case Event::text: t.text(e.utf8, out); break;
            // The end of a batch also gets the output list, so a key that waited for a text which
            // did not come can still give its own, as a right Alt combination does.
            case Event::end: t.end_of_events(out); break;
            // Neither this call nor consumed is given the output list, so they can change only
            // what later events produce.
            case Event::reset: t.reset(); break;
            case Event::consumed: t.consumed(); break;
        }
    }
    // Only the finished list is compared. A case does not show which call added a text, unless the
    // order of the texts gives it away.
    EXPECT_EQ(out, c.expected) << c.what;
}

// The table below copies this while it is being initialised, so it must stay defined above it.
const KeyDown lalt = plain(SDL_SCANCODE_LALT, KMOD_LALT);
// A keypad key with Alt held and Num Lock on. The case for the right Alt leaves Num Lock off and
// still expects its code, so entering codes must not depend on it.
KeyDown alt_kp(SDL_Scancode sc) { return plain(sc, KMOD_LALT | KMOD_NUM); }

// Alt codes build up in decimal: 3, 0, 0 makes 300, and 300 - 256 = 44. In the case of the held
// digit 6, 5 makes 65, an "A"; counting the repeat would make 665 and give 153 instead. Texts
// depend on batches: an "x" in the same batch as a key that needs no text is dropped, but after
// the batch ends it stands for itself. A letter's own text may come late and must still appear
// once. The malformed text is written as two literals because "\xFFa" would read the a as a hex
// digit.
const SequenceCase sequence_cases[] = {
    {"a letter and its text", {D(plain(SDL_SCANCODE_A)), T("a"), E()}, {"a"}},
    {"an accented letter from the host", {D(plain(SDL_SCANCODE_2)), T("\xC3\xA9"), E()}, {chr(130)}},
    {"the text of an Alt key is dropped", {D(lalt), D(plain(SDL_SCANCODE_X, KMOD_LALT)), T("x"), E()}, {ext(45)}},
    {"Ctrl-C without text", {D(plain(SDL_SCANCODE_C, KMOD_LCTRL)), E()}, {chr(3)}},
    {"AltGr waits for the host's character", {D(plain(SDL_SCANCODE_Q, KMOD_RALT)), T("@"), E()}, {"@"}},
    {"a right Alt the host ignored", {D(plain(SDL_SCANCODE_Q, KMOD_RALT)), T("q"), E()}, {ext(16)}},
    {"a right Alt with no text", {D(plain(SDL_SCANCODE_EQUALS, KMOD_RALT)), E()}, {ext(131)}},
    {"key repeat as the host delivers it",
     {D(plain(SDL_SCANCODE_A)), T("a"), Rep(plain(SDL_SCANCODE_A)), T("a"), E(), Rep(plain(SDL_SCANCODE_A)), T("a"),
      E()},
     {"a", "a", "a"}},
    {"arrows repeat too", {D(plain(SDL_SCANCODE_UP)), Rep(plain(SDL_SCANCODE_UP)), E()}, {ext(72), ext(72)}},
    {"Alt and keypad 1 3 0 gives code 130 on release",
     {D(lalt), D(alt_kp(SDL_SCANCODE_KP_1)), T("1"), D(alt_kp(SDL_SCANCODE_KP_3)), D(alt_kp(SDL_SCANCODE_KP_0)), E(),
      U(SDL_SCANCODE_LALT), E()},
     {chr(130)}},
    {"Alt-keypad codes count modulo 256",
     {D(lalt), D(alt_kp(SDL_SCANCODE_KP_3)), D(alt_kp(SDL_SCANCODE_KP_0)), D(alt_kp(SDL_SCANCODE_KP_0)),
      U(SDL_SCANCODE_LALT)},
     {chr(44)}},
    {"a held keypad digit counts once",
     {D(lalt), D(alt_kp(SDL_SCANCODE_KP_6)), Rep(alt_kp(SDL_SCANCODE_KP_6)), D(alt_kp(SDL_SCANCODE_KP_5)),
      U(SDL_SCANCODE_LALT)},
     {"A"}},
    {"the right Alt works the keypad too",
     {D(plain(SDL_SCANCODE_KP_6, KMOD_RALT)), D(plain(SDL_SCANCODE_KP_5, KMOD_RALT)), U(SDL_SCANCODE_RALT)},
     {"A"}},
    {"code 0 gives nothing", {D(lalt), D(alt_kp(SDL_SCANCODE_KP_0)), U(SDL_SCANCODE_LALT)}, {}},
    {"Alt released without digits gives nothing", {D(lalt), E(), U(SDL_SCANCODE_LALT), E()}, {}},
    {"focus lost in the middle forgets the code",
     {D(lalt), D(alt_kp(SDL_SCANCODE_KP_6)), Reset(), U(SDL_SCANCODE_LALT)},
     {}},
    {"text from an input method, with no key", {E(), T("\xC3\xBC"), E()}, {chr(129)}},
    {"a key's text is dropped only in its own batch",
     {D(plain(SDL_SCANCODE_RETURN)), E(), T("x"), E()},
     {chr(13), "x"}},
    {"a key's text may come in the next batch", {D(plain(SDL_SCANCODE_A)), E(), T("a"), E()}, {"a"}},
    {"a dead key, then the letter it accents",
     {D(plain(SDL_SCANCODE_GRAVE)), E(), D(plain(SDL_SCANCODE_E)), T("\xC3\xA8"), E()},
     {chr(138)}},
    {"a key the window used gives no text", {Used(), T("x"), E()}, {}},
    {"malformed UTF-8 is skipped",
     {D(plain(SDL_SCANCODE_A)),
      T("\xFF"
        "a"),
      E()},
     {"a"}},
};

// Runs the sequences in the same way as the press table. case_name is a template, so both kinds of
// case share one naming rule through their what field.
INSTANTIATE_TEST_SUITE_P(Table, KeySequence, ::testing::ValuesIn(sequence_cases), case_name<SequenceCase>);

}  // namespace
}  // namespace console
