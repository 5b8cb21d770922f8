// Terminal input: byte sequences to keys and replies, and the PC key texts
// those keys give by the PC keyboard's rules.
#include "term_input.h"

#include <console_keys>

#include <gtest/gtest.h>

namespace console::term {
namespace {

using keys::character;
using keys::extended;

// The PC key texts a run of bytes types, the timeout having passed.
std::vector<std::string> typed(std::string_view bytes) {
    std::vector<std::string> out;
    for (const auto& e : parse_input(bytes, true).events) {
        if (e.kind == InputEvent::Kind::key) out.push_back(pc_keyboard::key_text(e.key));
    }
    return out;
}

TEST(TerminalKeys, SequencesTypeThePcKeys) {
    struct Case {
        std::string bytes;
        std::vector<std::string> keys;
    } cases[] = {
        // Characters and control characters.
        {"a", {"a"}},
        {"A", {"A"}},
        {"ab", {"a", "b"}},
        {"\x03", {character(3)}},  // Ctrl-C is a key, as on the PC
        {"\r", {character(13)}},
        {"\n", {character(10)}},
        {"\t", {character(9)}},
        {"\x7f", {character(8)}},
        {"\x08", {character(8)}},
        {std::string(1, '\0'), {extended(keys::ctrl_2)}},
        {"\x1c", {character(28)}},
        {"\x1b", {character(27)}},  // a lone Esc
        {"\x1b\x1b", {character(27), character(27)}},
        {"\xc3\xa9", {character(130)}},  // é
        {"\xe2\x82\xac", {""}},          // no code page 437 code
        // Cursor and editing keys, function keys, with modifiers.
        {"\x1b[A\x1b[B", {extended(keys::up), extended(keys::down)}},
        {"\x1bOD", {extended(keys::left)}},
        {"\x1b[H", {extended(keys::home)}},
        {"\x1b[1;5H", {extended(keys::ctrl_home)}},
        {"\x1b[1;3H", {extended(keys::alt_home)}},
        {"\x1b[1;2A", {extended(keys::up)}},
        {"\x1b[1;5D", {extended(keys::ctrl_left)}},
        {"\x1b[2~", {extended(keys::ins)}},
        {"\x1b[3;5~", {extended(keys::ctrl_del)}},
        {"\x1b[5~\x1b[6~", {extended(keys::pgup), extended(keys::pgdn)}},
        {"\x1b[4~\x1b[7~", {extended(keys::end), extended(keys::home)}},
        {"\x1b[E", {extended(keys::keypad_centre)}},
        {"\x1bOP", {extended(keys::f1)}},
        {"\x1b[[A", {extended(keys::f1)}},
        {"\x1b[1;2P", {extended(keys::shift_f1)}},
        {"\x1b[1;3S", {extended(keys::alt_f4)}},
        {"\x1b[1;7S", {extended(keys::alt_f4)}},  // Ctrl-Alt: Alt goes first
        {"\x1b[15~", {extended(keys::f5)}},
        {"\x1b[15;2~", {extended(keys::function_key(5, keys::Modifier::shift))}},
        {"\x1b[21;5~", {extended(keys::function_key(10, keys::Modifier::ctrl))}},
        {"\x1b[24~", {extended(keys::f12)}},
        {"\x1b[23;3~", {extended(keys::alt_f11)}},
        {"\x1b[Z", {extended(keys::shift_tab)}},
        {"\x1b[1;9A", {}},  // with the desktop's key: not the PC's
        // Alt as an Esc prefix.
        {"\x1b=", {extended(keys::alt_equals)}},
        {"\x1b-", {extended(keys::alt_minus)}},
        {"\x1bx", {extended(45)}},
        {"\x1bX", {extended(45)}},
        {"\x1b"
         "1",
         {extended(keys::alt_1)}},
        {"\x1b"
         "0",
         {extended(keys::alt_1 + 9)}},
        {"\x1b\r", {extended(keys::alt_enter)}},
        {"\x1b\x7f", {extended(keys::alt_backspace)}},
        {"\x1b\t", {extended(keys::alt_tab)}},
        {"\x1b ", {character(' ')}},
        // The keyboard protocol.
        {"\x1b[27u", {character(27)}},
        {"\x1b[27;3u", {extended(keys::alt_esc)}},
        {"\x1b[61;3u", {extended(keys::alt_equals)}},
        {"\x1b[99;5u", {character(3)}},
        {"\x1b[97;6u", {character(1)}},  // Ctrl-Shift-a is Ctrl-A
        {"\x1b[97:65;2u", {"A"}},        // a shifted key by its shifted character
        {"\x1b[13;5u", {character(10)}},
        {"\x1b[127;5u", {character(127)}},
        {"\x1b[9;5u", {extended(keys::ctrl_tab)}},
        {"\x1b[97;3:3u", {}},  // a release
        {"\x1b[57417u", {extended(keys::left)}},
        {"\x1b[57423;5u", {extended(keys::ctrl_home)}},
        {"\x1b[57427u", {extended(keys::keypad_centre)}},
        {"\x1b[57399u\x1b[57409u", {"0", "."}},
        {"\x1b[57414u", {character(13)}},
        {"\x1b[27;5;61~", {""}},  // Ctrl-= has no PC key
        {"\x1b[27;3;61~", {extended(keys::alt_equals)}},
        // Broken sequences are dropped, the keys after them kept.
        {"\x1b[1\x01", {character(1)}},
        {"\x1b[99;5", {}},
        {"\xff"
         "a",
         {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(typed(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(TerminalKeys, UnfinishedSequencesWaitForMoreUnlessTheTimeoutPassed) {
    struct Case {
        std::string bytes;
        std::size_t used;
        std::size_t events;
    } cases[] = {
        {"\x1b", 0, 0},  {"\x1b[", 0, 0}, {"\x1b[1;", 0, 0},      {"a\x1b[", 1, 1},
        {"\x1bO", 0, 0}, {"\xc3", 0, 0},  {"\x1b_Gi=31;O", 0, 0}, {"\x1b[A\x1b", 3, 1},
    };
    for (const auto& c : cases) {
        const ParsedInput p = parse_input(c.bytes, false);
        EXPECT_EQ(p.used, c.used) << testing::PrintToString(c.bytes);
        EXPECT_EQ(p.events.size(), c.events) << testing::PrintToString(c.bytes);
        EXPECT_EQ(parse_input(c.bytes, true).used, c.bytes.size()) << testing::PrintToString(c.bytes);
    }
    // After the timeout, Esc and one more character is that character with Alt.
    const auto alt_o = parse_input("\x1bO", true).events;
    ASSERT_EQ(alt_o.size(), 1u);
    EXPECT_EQ(alt_o[0].key.host_char, U'O');
    EXPECT_TRUE(alt_o[0].key.left_alt);
}

TEST(TerminalKeys, TheTerminalsAnswersAreRepliesNotKeys) {
    using Kind = InputEvent::Kind;
    const auto e = parse_input("\x1b[?1u\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4;22c", false).events;
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, Kind::keyboard_flags);
    EXPECT_EQ(e[0].params, std::vector<int>{1});
    EXPECT_EQ(e[1].kind, Kind::graphics_reply);
    EXPECT_EQ(e[1].text, "OK");
    EXPECT_EQ(e[2].kind, Kind::cell_size);
    EXPECT_EQ(e[2].params, (std::vector<int>{16, 8}));
    EXPECT_EQ(e[3].kind, Kind::device_attributes);
    EXPECT_EQ(e[3].params, (std::vector<int>{62, 4, 22}));
}

}  // namespace
}  // namespace console::term
