// Page keys to PC key texts, checked against the window's key map: the same
// press gives the same key text in the page as in the window.
#include "browser_key_map.h"
#include "key_map.h"
#include "us_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// An extended key is two bytes, a zero and then the code: ext(72) is what ArrowUp is expected to
// give. The zero comes from the count constructor, because a "\0" literal would be read as an
// empty string.
std::string ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }
// One code page byte, not UTF-8: chr(130) is the single byte expected for e acute, which the page
// itself reports as two bytes.
std::string chr(int code) { return std::string(1, static_cast<char>(code)); }

// A physical key by its place in both worlds, with what a US layout calls it
// when it types no character.
struct Place {
    SDL_Scancode scancode;
    const char* code;
    // Left empty for a key that types a character; the first test looks at this to decide whether
    // to build the character itself.
    const char* name;  // KeyboardEvent.key of a key without a character
};

// The keys both worlds can name, keypad digits and point apart, since what those are called
// depends on Num Lock.
std::vector<Place> places() {
    std::vector<Place> p;
    static const char* letters[] = {"KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI",
                                    "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR",
                                    "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
    // SDL numbers the letter scancodes in a row from A, so letters[] has to stay in alphabetical
    // order: i = 2 pairs SDL_SCANCODE_C with KeyC.
    for (int i = 0; i < 26; ++i) p.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), letters[i], ""});
    static const char* digits[] = {"Digit1", "Digit2", "Digit3", "Digit4", "Digit5",
                                   "Digit6", "Digit7", "Digit8", "Digit9", "Digit0"};
    // SDL places 0 after 9, as on the keyboard's top row, so Digit0 comes last and not first.
    for (int i = 0; i < 10; ++i) p.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), digits[i], ""});
    static const char* fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    // F1 to F12 are consecutive in SDL but F13 is not the next value, so it has its own entry in
    // the table below.
    for (int i = 0; i < 12; ++i) p.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), fkeys[i], fkeys[i]});
    const Place others[] = {
        {SDL_SCANCODE_SPACE, "Space", ""},
        {SDL_SCANCODE_MINUS, "Minus", ""},
        {SDL_SCANCODE_EQUALS, "Equal", ""},
        {SDL_SCANCODE_LEFTBRACKET, "BracketLeft", ""},
        {SDL_SCANCODE_RIGHTBRACKET, "BracketRight", ""},
        {SDL_SCANCODE_BACKSLASH, "Backslash", ""},
        {SDL_SCANCODE_SEMICOLON, "Semicolon", ""},
        {SDL_SCANCODE_APOSTROPHE, "Quote", ""},
        {SDL_SCANCODE_GRAVE, "Backquote", ""},
        {SDL_SCANCODE_COMMA, "Comma", ""},
        {SDL_SCANCODE_PERIOD, "Period", ""},
        {SDL_SCANCODE_SLASH, "Slash", ""},
        {SDL_SCANCODE_ESCAPE, "Escape", "Escape"},
        {SDL_SCANCODE_RETURN, "Enter", "Enter"},
        {SDL_SCANCODE_TAB, "Tab", "Tab"},
        {SDL_SCANCODE_BACKSPACE, "Backspace", "Backspace"},
        {SDL_SCANCODE_HOME, "Home", "Home"},
        {SDL_SCANCODE_END, "End", "End"},
        {SDL_SCANCODE_UP, "ArrowUp", "ArrowUp"},
        {SDL_SCANCODE_DOWN, "ArrowDown", "ArrowDown"},
        {SDL_SCANCODE_LEFT, "ArrowLeft", "ArrowLeft"},
        {SDL_SCANCODE_RIGHT, "ArrowRight", "ArrowRight"},
        {SDL_SCANCODE_PAGEUP, "PageUp", "PageUp"},
        {SDL_SCANCODE_PAGEDOWN, "PageDown", "PageDown"},
        {SDL_SCANCODE_INSERT, "Insert", "Insert"},
        {SDL_SCANCODE_DELETE, "Delete", "Delete"},
        {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide", ""},
        {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply", ""},
        {SDL_SCANCODE_KP_MINUS, "NumpadSubtract", ""},
        {SDL_SCANCODE_KP_PLUS, "NumpadAdd", ""},
        {SDL_SCANCODE_KP_ENTER, "NumpadEnter", "Enter"},
        {SDL_SCANCODE_LSHIFT, "ShiftLeft", "Shift"},
        {SDL_SCANCODE_LCTRL, "ControlLeft", "Control"},
        {SDL_SCANCODE_CAPSLOCK, "CapsLock", "CapsLock"},
        {SDL_SCANCODE_PRINTSCREEN, "PrintScreen", "PrintScreen"},
        {SDL_SCANCODE_F13, "F13", "F13"},
    };
    p.insert(p.end(), std::begin(others), std::end(others));
    return p;
}

// The keypad's digits and point: what a US layout calls them with Num Lock on and off.
struct KeypadPlace {
    SDL_Scancode scancode;
    const char* code;
    const char* digit;
    const char* name;
};
// Each row holds one key under both of its names. The 5 has no cursor movement, and the page calls
// it Clear when Num Lock is off.
const KeypadPlace keypad[] = {
    {SDL_SCANCODE_KP_0, "Numpad0", "0", "Insert"},
    {SDL_SCANCODE_KP_1, "Numpad1", "1", "End"},
    {SDL_SCANCODE_KP_2, "Numpad2", "2", "ArrowDown"},
    {SDL_SCANCODE_KP_3, "Numpad3", "3", "PageDown"},
    {SDL_SCANCODE_KP_4, "Numpad4", "4", "ArrowLeft"},
    {SDL_SCANCODE_KP_5, "Numpad5", "5", "Clear"},
    {SDL_SCANCODE_KP_6, "Numpad6", "6", "ArrowRight"},
    {SDL_SCANCODE_KP_7, "Numpad7", "7", "Home"},
    {SDL_SCANCODE_KP_8, "Numpad8", "8", "ArrowUp"},
    {SDL_SCANCODE_KP_9, "Numpad9", "9", "PageUp"},
    {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal", ".", "Delete"},
};

// Shift as a US layout applies it. Space and the 0 used for keys without a character are in
// neither set and come back unchanged.
char shifted_us(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    // The two strings pair up by position and must stay equally long: '2' is at index 1 of the
    // first, and index 1 of the second is '@'.
    const std::string from = "1234567890-=[]\\;',./`", to = "!@#$%^&*()_+{}|:\"<>?~";
    const auto at = from.find(c);
    return at == std::string::npos ? c : to[at];
}

// The members are filled by position in every_combination, so their order there and here must
// agree.
struct Held {
    bool shift, ctrl, lalt, ralt, meta, num;
    // The same modifiers as SDL reports them. Shift, Ctrl and the meta key stand for their
    // left-hand keys, while Alt keeps its sides apart because left and right can mean different
    // things.
    std::uint16_t mods() const {
        return static_cast<std::uint16_t>((shift ? KMOD_LSHIFT : 0) | (ctrl ? KMOD_LCTRL : 0) | (lalt ? KMOD_LALT : 0) |
                                          (ralt ? KMOD_RALT : 0) | (meta ? KMOD_LGUI : 0) | (num ? KMOD_NUM : 0));
    }
};

std::vector<Held> every_combination() {
    std::vector<Held> out;
    // Six flags make 64 combinations, one bit for each: bits = 9 is 1 + 8, Shift with the right
    // Alt.
    for (int bits = 0; bits < 64; ++bits) {
        out.push_back(
            {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0, (bits & 32) != 0});
    }
    return out;
}

// PageKey has no Num Lock field, so h.num is dropped here; a caller for which it matters has to
// express it through the key argument.
PageKey page_key(const char* code, std::string key, const Held& h) {
    return {code, std::move(key), h.shift, h.ctrl, h.lalt, h.ralt, h.meta};
}

// What the window gives for a press on a US layout: its key text, with the
// host's character for the keys that wait for one.
std::string window_text(const KeyDown& down, char host_char) {
    // The character is passed just for presses that wait for one. For the others the window's map
    // gets 0 and must decide from scancode, label and modifiers.
    return key_text(down, takes_host_char(down) ? static_cast<char32_t>(host_char) : 0);
}

// The window's map is the reference here: no expected texts are written down, so a mistake made
// alike in both maps passes. The fixed values in the tests below cover that side.
TEST(PageKeyMap, EveryKeyWithEveryModifierGivesWhatTheWindowGives) {
    for (const Place& p : places()) {
        const SDL_Keycode label = us_keycode(p.scancode);
        const bool types = *p.name == '\0';
        for (const Held& h : every_combination()) {
            const KeyDown down{p.scancode, label, h.mods()};
            // For a letter, digit or punctuation key the SDL keycode is the character's own ASCII
            // value, so the cast yields it. A key with a name gets 0, no character.
            const char us = types ? static_cast<char>(label) : 0;
            const char typed = h.shift ? shifted_us(us) : us;
            // The page gets the shifted character in key as well as the shift flag, as a browser
            // reports it: Shift with KeyA arrives as "A".
            const PageKey key = page_key(p.code, types ? std::string(1, typed) : p.name, h);
            // ASSERT ends the test at the first difference; the message names the key and the
            // modifier bits to try again.
            ASSERT_EQ(page_key_text(key), window_text(down, typed)) << p.code << " mods " << h.mods();
            // The commands are compared one at a time as yes or no, so a press that differs in
            // another command, such as leave_screen, does not fail here.
            ASSERT_EQ(page_command(key) == HostCommand::toggle_fullscreen,
                      window_command(down) == HostCommand::toggle_fullscreen)
                << p.code << " mods " << h.mods();
            ASSERT_EQ(page_command(key) == HostCommand::toggle_mute, window_command(down) == HostCommand::toggle_mute)
                << p.code << " mods " << h.mods();
        }
    }
    for (const KeypadPlace& p : keypad) {
        for (const Held& h : every_combination()) {
            const KeyDown down{p.scancode, us_keycode(p.scancode), h.mods()};
            // The layout gives the digit when Num Lock and Shift differ.
            const PageKey key = page_key(p.code, h.num != h.shift ? p.digit : p.name, h);
            // No host character is passed for the keypad: the window has to find the digit or the
            // movement from the Num Lock and Shift bits alone, where the page has it in key.
            ASSERT_EQ(page_key_text(key), window_text(down, 0)) << p.code << " mods " << h.mods();
        }
    }
}

// Layouts other than the US one: the same press as the window's own cases.
struct LayoutCase {
    const char* what;
    PageKey page;
    KeyDown window;
    // What the host's layout typed, or 0 when the press brings no character, as in the Ctrl and
    // left Alt cases.
    char32_t host_char;
    std::string expected;
};

// The page's flags are given by position: shift, ctrl, left Alt, right Alt. With Ctrl, a Latin
// label wins over the place, so AZERTY's A on KeyQ gives 1; a Cyrillic label has no control code,
// so the place KeyC gives 3.
const LayoutCase layout_cases[] = {
    {"e acute", {"Digit2", "\xC3\xA9"}, {SDL_SCANCODE_2, '2', KMOD_NONE}, U'\u00E9', chr(130)},
    {"section sign", {"Backquote", "\xC2\xA7"}, {SDL_SCANCODE_GRAVE, '`', KMOD_NONE}, U'\u00A7', chr(21)},
    {"sharp s", {"Minus", "\xC3\x9F"}, {SDL_SCANCODE_MINUS, '-', KMOD_NONE}, U'\u00DF', chr(225)},
    {"euro has no code", {"KeyE", "\xE2\x82\xAC"}, {SDL_SCANCODE_E, 'e', KMOD_NONE}, U'\u20AC', ""},
    {"Ctrl and the key labelled A on AZERTY", {"KeyQ", "a", false, true}, {SDL_SCANCODE_Q, 'a', KMOD_LCTRL}, 0, chr(1)},
    {"Alt and the key labelled A on AZERTY",
     {"KeyQ", "a", false, false, true},
     {SDL_SCANCODE_Q, 'a', KMOD_LALT},
     0,
     ext(30)},
    {"Ctrl and a Cyrillic letter: its place",
     {"KeyC", "\xD1\x81", false, true},
     {SDL_SCANCODE_C, 0x0441, KMOD_LCTRL},
     0,
     chr(3)},
    {"AltGr makes @", {"KeyQ", "@", false, false, false, true}, {SDL_SCANCODE_Q, 'q', KMOD_RALT}, U'@', "@"},
    {"AltGr makes a brace", {"Digit7", "{", false, false, false, true}, {SDL_SCANCODE_7, '7', KMOD_RALT}, U'{', "{"},
    {"AltGr makes a character without a code",
     {"KeyE", "\xE2\x82\xAC", false, false, false, true},
     {SDL_SCANCODE_E, 'e', KMOD_RALT},
     U'\u20AC',
     ""},
    {"shifted symbol of the layout", {"Digit7", "/", true}, {SDL_SCANCODE_7, '7', KMOD_LSHIFT}, U'/', "/"},
};

TEST(PageKeyMap, OtherLayoutsAsInTheWindow) {
    // Both maps are held to the same written value, and EXPECT lets the remaining cases run after
    // a failure.
    for (const LayoutCase& c : layout_cases) {
        EXPECT_EQ(key_text(c.window, c.host_char), c.expected) << c.what;
        EXPECT_EQ(page_key_text(c.page), c.expected) << c.what;
    }
    // A dead key types nothing by itself; the letter after it brings the accent.
    EXPECT_EQ(page_key_text({"Backquote", "Dead"}), "");
    // The browser delivers the composed letter as the key of the second press, so nothing has to
    // be remembered between the two calls.
    EXPECT_EQ(page_key_text({"KeyE", "\xC3\xA8"}), chr(138));
}

// ---------------------------------------------------------------- event sequences

struct Event {
    enum Kind { down, repeat, up, reset } kind;
    const char* code = "";
    const char* key = "";
    // The event's own modifier state. alt does not tell which Alt is held; the translator has to
    // work that out from the codes it has seen.
    bool alt = false, alt_graph = false, ctrl = false;
};

// The helpers take no Ctrl or AltGraph; a case that needs them spells out the Event, as the Ctrl-]
// one does.
Event D(const char* code, const char* key, bool alt = false) { return {Event::down, code, key, alt}; }
Event Rep(const char* code, const char* key, bool alt = false) { return {Event::repeat, code, key, alt}; }
Event U(const char* code) { return {Event::up, code}; }
Event Reset() { return {Event::reset}; }

struct SequenceCase {
    const char* what;
    std::vector<Event> events;
    // The texts that are not empty, in order, from keydowns and keyups together; an Alt code shows
    // up at the keyup.
    std::vector<std::string> expected;
    int handled;  // how many keydowns the page takes from the browser
};

TEST(PageKeyMap, EventSequences) {
    // Digits build a decimal number: 6 then 5 is 65, "A", and 300 wraps to 300 - 256 = 44.
    // Pressing Alt counts as handled while Ctrl and Shift do not, which is why the Ctrl-] case
    // expects 2 of its 3 keydowns.
    const SequenceCase cases[] = {
        {"a letter", {D("KeyA", "a"), U("KeyA")}, {"a"}, 1},
        {"Alt and keypad 1 3 0 gives code 130 on release",
         {D("AltLeft", "Alt", true), D("Numpad1", "1", true), D("Numpad3", "3", true), D("Numpad0", "0", true),
          U("Numpad0"), U("AltLeft")},
         {chr(130)},
         4},
        {"Alt-keypad codes count modulo 256",
         {D("AltLeft", "Alt", true), D("Numpad3", "3", true), D("Numpad0", "0", true), D("Numpad0", "0", true),
          U("AltLeft")},
         {chr(44)},
         4},
        {"Alt-keypad with Num Lock off",
         {D("AltLeft", "Alt", true), D("Numpad6", "ArrowRight", true), D("Numpad5", "Clear", true), U("AltLeft")},
         {"A"},
         3},
        {"a held keypad digit counts once",
         {D("AltLeft", "Alt", true), D("Numpad6", "6", true), Rep("Numpad6", "6", true), D("Numpad5", "5", true),
          U("AltLeft")},
         {"A"},
         4},
        {"the right Alt works the keypad too",
         {D("AltRight", "Alt", true), D("Numpad6", "6", true), D("Numpad5", "5", true), U("AltRight")},
         {"A"},
         3},
        {"code 0 gives nothing", {D("AltLeft", "Alt", true), D("Numpad0", "0", true), U("AltLeft")}, {}, 2},
        {"Alt released without digits gives nothing", {D("AltLeft", "Alt", true), U("AltLeft")}, {}, 1},
        {"focus lost in the middle forgets the code",
         {D("AltLeft", "Alt", true), D("Numpad6", "6", true), Reset(), U("AltLeft")},
         {},
         2},
        {"Alt-= and Alt-F4",
         {D("AltLeft", "Alt", true), D("Equal", "=", true), D("F4", "F4", true)},
         {ext(131), ext(107)},
         3},
        {"a right Alt on a US layout is Alt", {D("AltRight", "Alt", true), D("KeyQ", "q", true)}, {ext(16)}, 2},
        {"an Alt released outside the page", {D("AltLeft", "Alt", true), D("KeyQ", "q", false)}, {"q"}, 2},
        {"arrows repeat", {D("ArrowUp", "ArrowUp"), Rep("ArrowUp", "ArrowUp")}, {ext(72), ext(72)}, 2},
        {"Alt+Enter and F12 are the page's",
         {D("AltLeft", "Alt", true), D("Enter", "Enter", true), U("AltLeft"), D("F12", "F12")},
         {},
         3},
        {"Ctrl-] leaves the screen: no key, and Tab stays the program's",
         {D("ControlLeft", "Control"), {Event::down, "BracketRight", "]", false, false, true}, D("Tab", "Tab")},
         {chr(9)},
         2},
        {"a modifier alone and the desktop's keys go to the browser",
         {D("ShiftLeft", "Shift"), {Event::down, "MetaLeft", "Meta"}},
         {},
         0},
    };
    for (const SequenceCase& c : cases) {
        // A new translator for each case, because several end with Alt still down and would
        // otherwise change the next one.
        PageKeyTranslator t;
        std::vector<std::string> out;
        int handled = 0;
        for (const Event& e : c.events) {
            if (e.kind == Event::up) {
                // Most keyups give nothing, so empty texts are left out and an expected list of {}
                // means that no key came at all.
                if (auto text = t.key_up(e.code); !text.empty()) out.push_back(text);
            } else if (e.kind == Event::reset) {
                t.reset();
            } else {
                // left_alt and right_alt stay false on purpose of the check: the translator must
                // fill them in from the code and the two Alt states passed beside the key.
                PageKey k{e.code, e.key};
                k.ctrl = e.ctrl;
                const auto d = t.key_down(k, e.alt, e.alt_graph, e.kind == Event::repeat);
                if (!d.text.empty()) out.push_back(d.text);
                // Counted apart from the text, since a press can be taken without giving a key:
                // Alt itself, a keypad digit under Alt, or Alt+Enter.
                handled += d.handled ? 1 : 0;
            }
        }
        EXPECT_EQ(out, c.expected) << c.what;
        EXPECT_EQ(handled, c.handled) << c.what;
    }
    // AltGr as the page reports it on Linux: no altKey, the AltGraph modifier.
    PageKeyTranslator t;
    // The result is not looked at; the call is there for the held key it leaves in the translator,
    // which the next line relies on.
    t.key_down({"AltRight", "AltGraph"}, false, true, false);
    EXPECT_EQ(t.key_down({"KeyQ", "@"}, false, true, false).text, "@");
    // The cases above compare texts and handled counts but not which command came back, so that is
    // checked from here on. The right Alt was never released, yet Enter with altKey set must still
    // give full screen.
    EXPECT_EQ(t.key_down({"Enter", "Enter"}, true, false, false).command, HostCommand::toggle_fullscreen);
    // Both Alt states are off in this event, so an Alt remembered from the earlier lines must not
    // keep F12 from counting as pressed alone.
    EXPECT_EQ(t.key_down({"F12", "F12"}, false, false, false).command, HostCommand::toggle_mute);
    PageKey ctrl_bracket{"BracketRight", "]"};
    ctrl_bracket.ctrl = true;
    // The page reports "]" with the ctrl flag set, not a control character, so the command has to
    // come from the two together.
    EXPECT_EQ(t.key_down(ctrl_bracket, false, false, false).command, HostCommand::leave_screen);
}

}  // namespace
}  // namespace console
