// The PC keyboard's rules: a press to the key text a program reads, and the
// character codes typed with Alt on the numeric keypad.
#include "pc_keyboard.h"
#include "presses.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace console::pc_keyboard {
namespace {

using namespace presses;

// Checks key_text against a table of presses, then takes_host_char, host_char_to_cp437 and AltCode
// by themselves. A row's press is joined with the host's character just before the call, and the
// text that comes back is compared byte for byte. Expected text has one of three shapes: empty for
// a press that gives nothing, a single byte for a character or control code, or a NUL byte and a
// second byte for an extended key. The NUL is built by count, because a plain string literal would
// end at it.
std::string ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }
// The cast brings codes above 127, such as 130, to the one byte that a string holds, whether char
// is signed or not.
std::string chr(int code) { return std::string(1, static_cast<char>(code)); }

// The rows of the table fill these fields by position, so their order here must match the rows.
struct TextCase {
    const char* what;
    Press press;
    char32_t host_char;  // the character the host gives for it; 0: none
    // A std::string and not a C string, since ext texts begin with a NUL that would otherwise end
    // them.
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase; without it a failing case would be shown as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

// Test names may hold only letters, digits and underscores, so "Ctrl-A" in row 11 becomes
// "Ctrl_A_11". The index keeps names apart when two texts differ only in punctuation; a row
// inserted in the middle renumbers those after it.
std::string case_name(const ::testing::TestParamInfo<TextCase>& info) {
    std::string name;
    // isalnum is undefined for negative values, which a signed char could give.
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + std::to_string(info.index);
}

class KeyText : public ::testing::TestWithParam<TextCase> {};

// with_host takes the press by value, so the shared table row stays as it is. String equality
// checks the length too: a lone NUL doesn't pass for an extended key.
TEST_P(KeyText, GivesThePcKeyText) {
    const TextCase& c = GetParam();
    EXPECT_EQ(key_text(with_host(c.press, c.host_char)), c.expected) << c.what;
}

// Keys by their place on a US keyboard, as the window's, the page's and the
// terminal's events give them.
const TextCase text_cases[] = {
    // Characters come from the host, in code page 437.
    {"letter", main_key('a', 'a', none), U'a', "a"},
    {"shifted letter", main_key('a', 'a', S), U'A', "A"},
    {"digit", main_key('5', '5', none), U'5', "5"},
    {"shifted symbol of the layout", main_key('7', '7', S), U'/', "/"},
    {"space", main_key(' ', ' ', none), U' ', " "},
    {"e acute", main_key('2', '2', none), U'\u00E9', chr(130)},
    {"section sign is code 21", main_key('`', '`', none), U'\u00A7', chr(21)},
    {"pound sign", main_key('3', '3', S), U'\u00A3', chr(156)},
    {"sharp s", main_key('-', '-', none), U'\u00DF', chr(225)},
    {"euro has no code", main_key('e', 'e', none), U'\u20AC', ""},
    {"no character yet", main_key('a', 'a', none), 0, ""},
    // Ctrl and a letter by its label; national layouts keep the PC codes.
    {"Ctrl-A", main_key('a', 'a', C), 0, chr(1)},
    {"Ctrl-C", main_key('c', 'c', C), 0, chr(3)},
    {"Ctrl-Shift-Z", main_key('z', 'z', S | C), 0, chr(26)},
    {"Ctrl and the key labelled A on AZERTY", main_key('q', 'a', C), 0, chr(1)},
    {"Ctrl and a Cyrillic letter: its place", main_key('c', 0x0441, C), 0, chr(3)},
    {"Ctrl-[", main_key('[', '[', C), 0, chr(27)},
    {"Ctrl-2", main_key('2', '2', C), 0, ext(3)},
    {"Ctrl and a digit without a code", main_key('5', '5', C), 0, ""},
    // Alt and a letter: the letter key's PC scan code.
    {"Alt-Q", main_key('q', 'q', A), U'q', ext(16)},
    {"Alt-P", main_key('p', 'p', A), 0, ext(25)},
    {"Alt-A", main_key('a', 'a', A), 0, ext(30)},
    {"Alt-L", main_key('l', 'l', A), 0, ext(38)},
    {"Alt-Z", main_key('z', 'z', A), 0, ext(44)},
    {"Alt-M", main_key('m', 'm', S | A), 0, ext(50)},
    {"Alt and the key labelled A on AZERTY", main_key('q', 'a', A), 0, ext(30)},
    {"Alt-1", main_key('1', '1', A), 0, ext(120)},
    {"Alt-0", main_key('0', '0', A), 0, ext(129)},
    {"Alt-minus", main_key('-', '-', A), 0, ext(130)},
    {"Alt-=", main_key('=', '=', A), U'=', ext(131)},
    {"Alt and a key without a code", main_key(',', ',', A), 0, ""},
    // The right Alt: Alt where the host ignores it, AltGr where it makes a character.
    {"right Alt the host ignored", main_key('q', 'q', R), U'q', ext(16)},
    {"right Alt with no character", main_key('=', '=', R), 0, ext(131)},
    {"right Alt with a digit", main_key('3', '3', R), U'3', ext(122)},
    {"AltGr makes @", main_key('q', 'q', R), U'@', "@"},
    {"AltGr makes a brace", main_key('7', '7', R), U'{', "{"},
    {"AltGr makes a character without a code", main_key('e', 'e', R), U'\u20AC', ""},
    // Function keys: plain, Shift, Ctrl, Alt.
    {"F1", fn(1, none), 0, ext(59)},
    {"F10", fn(10, none), 0, ext(68)},
    {"Shift-F1", fn(1, S), 0, ext(84)},
    {"Shift-F10", fn(10, S), 0, ext(93)},
    {"Ctrl-F1", fn(1, C), 0, ext(94)},
    {"Ctrl-F10", fn(10, C), 0, ext(103)},
    {"Alt-F1", fn(1, A), 0, ext(104)},
    {"Alt-F3", fn(3, A), 0, ext(106)},
    {"Alt-F4", fn(4, A), 0, ext(107)},
    {"Alt-F10", fn(10, R), 0, ext(113)},
    {"Alt goes before Ctrl", fn(2, C | A), 0, ext(105)},
    {"F11", fn(11, none), 0, ext(133)},
    {"Shift-F12", fn(12, S), 0, ext(136)},
    // Navigation keys.
    {"Up", navi(1, none), 0, ext(72)},
    {"Left", navi(3, none), 0, ext(75)},
    {"Right", navi(4, none), 0, ext(77)},
    {"Down", navi(6, none), 0, ext(80)},
    {"Home", navi(0, none), 0, ext(71)},
    {"End", navi(5, none), 0, ext(79)},
    {"PgUp", navi(2, none), 0, ext(73)},
    {"PgDn", navi(7, none), 0, ext(81)},
    {"Ins", navi(8, none), 0, ext(82)},
    {"Del", navi(9, none), 0, ext(83)},
    {"Shift-Up is Up", navi(1, S), 0, ext(72)},
    {"Ctrl-Left", navi(3, C), 0, ext(115)},
    {"Ctrl-Right", navi(4, C), 0, ext(116)},
    {"Ctrl-End", navi(5, C), 0, ext(117)},
    {"Ctrl-PgDn", navi(7, C), 0, ext(118)},
    {"Ctrl-Home", navi(0, C), 0, ext(119)},
    {"Ctrl-PgUp", navi(2, C), 0, ext(132)},
    {"Alt-Home", navi(0, A), 0, ext(151)},
    // The numeric keypad: Num Lock and Shift choose digits or navigation.
    {"keypad 8 with Num Lock", pad('8', true, none), U'8', "8"},
    {"keypad 8 without Num Lock", pad('8', false, none), 0, ext(72)},
    {"keypad 8 with Num Lock and Shift", pad('8', false, S), 0, ext(72)},
    {"keypad 8 with Shift alone", pad('8', true, S), 0, "8"},
    {"keypad 5 with Num Lock", pad('5', true, none), 0, "5"},
    {"keypad 5 without Num Lock", pad('5', false, none), 0, ext(76)},
    {"keypad point", pad('.', true, none), 0, "."},
    {"keypad Del", pad('.', false, none), 0, ext(83)},
    {"Ctrl and keypad Home", pad('7', true, C), 0, ext(119)},
    {"keypad minus", pad('-', true, none), 0, "-"},
    {"Alt and a keypad digit alone gives nothing", pad('4', false, A), 0, ""},
    // Keys with codes of their own.
    {"Enter", at(Place::enter, none), 0, chr(13)},
    {"keypad Enter", at(Place::enter, none), 0, chr(13)},
    {"Ctrl-Enter", at(Place::enter, C), 0, chr(10)},
    {"Esc", at(Place::escape, none), 0, chr(27)},
    {"Alt-Esc", at(Place::escape, A), 0, ext(1)},
    {"Backspace", at(Place::backspace, none), 0, chr(8)},
    {"Ctrl-Backspace", at(Place::backspace, C), 0, chr(127)},
    {"Tab", at(Place::tab, none), 0, chr(9)},
    {"Shift-Tab", at(Place::tab, S), 0, ext(15)},
    // Keys that give nothing.
    {"the desktop's Super key combinations", main_key('l', 'l', M), U'l', ""},
    {"a modifier alone", at(Place::other, S), 0, ""},
    {"Caps Lock", at(Place::other, none), 0, ""},

    // A character given with no key (an input method's, a terminal's).
    {"text with no key", at(Place::text, none), U'\u00FC', chr(129)},
    {"text with no key and no code", at(Place::text, C), U'\u20AC', ""},
};

// Each row becomes a test of its own, such as Table/KeyText.GivesThePcKeyText/letter_0, so one
// failure doesn't hide the others.
INSTANTIATE_TEST_SUITE_P(Table, KeyText, ::testing::ValuesIn(text_cases), case_name);

// A main key takes the host's character when plain, with Shift or with the right Alt, but not with
// the left Alt, Ctrl or M. The table relies on the same split: Alt-Q is given the host's q and
// still yields code 16.
TEST(PcKeyboard, WhichKeysTakeTheHostsCharacter) {
    EXPECT_TRUE(takes_host_char(main_key('a', 'a', none)));
    EXPECT_TRUE(takes_host_char(main_key('a', 'a', S)));
    // True here doesn't mean that the character is the final text: in the table this same press
    // gives @ when the host made @, but Alt-Q's code when the host gave a bare q.
    EXPECT_TRUE(takes_host_char(main_key('q', 'q', R)));
    EXPECT_FALSE(takes_host_char(main_key('a', 'a', A)));
    EXPECT_FALSE(takes_host_char(main_key('a', 'a', C)));
    EXPECT_FALSE(takes_host_char(main_key('l', 'l', M)));
    // The press itself carries the keypad's character, so the table can expect "5" from a keypad
    // press with no host character.
    EXPECT_FALSE(takes_host_char(pad('8', true, none)));
    EXPECT_FALSE(takes_host_char(fn(1, none)));
}

// The cases cover both ends of the range and the symbols at codes 1, 31 and 127. Code 127 belongs
// to U+2302, so the control character U+007F has none, and neither has the tab. Beta shares 225
// with the sharp s of the table.
TEST(PcKeyboard, HostCharactersToCodePage437) {
    // -1 stands for an empty result; it lies outside 0 to 255, so it can't be mistaken for a code.
    const std::pair<char32_t, int> cases[] = {
        {U' ', 32},       {U'~', 126},      {U'\u263A', 1},   {U'\u25BC', 31},  {U'\u2302', 127},
        {U'\u00C7', 128}, {U'\u00FC', 129}, {U'\u00A0', 255}, {U'\u2588', 219}, {U'\u03B2', 225},
        {U'\u00B5', 230}, {U'\u20AC', -1},  {U'\t', -1},      {U'\u007F', -1},  {U'\U0001F600', -1},
    };
    for (const auto& [ch, code] : cases) {
        const auto got = host_char_to_cp437(ch);
        // The code point is cast so that a failure names it as a hex number, such as U+20ac.
        EXPECT_EQ(got ? static_cast<int>(*got) : -1, code) << "U+" << std::hex << static_cast<unsigned>(ch);
    }
}

// Digits add up in decimal as they are typed: 1, 3, 0 make 130. A larger number wraps to a byte,
// so 300 gives 300 - 256 = 44, a comma.
TEST(PcKeyboard, AltCodes) {
    const struct {
        std::vector<int> digits;
        std::string typed;
    } cases[] = {
        {{1, 3, 0}, chr(130)},
        {{3, 0, 0}, chr(44)},  // modulo 256
        {{6, 5}, "A"},
        {{0}, ""},  // code 0 gives nothing
        {{}, ""},   // Alt alone gives nothing
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no digits carry over from the one before.
        AltCode code;
        for (const int d : c.digits) code.digit(d);
        EXPECT_EQ(code.release(), c.typed) << testing::PrintToString(c.digits);
        // The first release must also forget the digits, or the next release of Alt would type the
        // same character again.
        EXPECT_EQ(code.release(), "");  // released once
    }
    // reset drops digits without typing them; had the 6 survived, release would give character 6
    // and not an empty string.
    AltCode code;
    code.digit(6);
    code.reset();
    EXPECT_EQ(code.release(), "");
}

}  // namespace
}  // namespace console::pc_keyboard
