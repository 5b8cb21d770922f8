// What the back-end asks a terminal, and what it makes of the answers.
#include "term_probe.h"

#include <gtest/gtest.h>

namespace console::term {
namespace {

Capabilities after(std::string_view replies) {
    Capabilities caps;
    for (const auto& e : parse_input(replies, false).events) take_reply(caps, e);
    return caps;
}

TEST(TerminalProbe, Questions) {
    const std::string xterm = probe_questions("xterm-256color");
    EXPECT_EQ(xterm.rfind("\x1b[?u", 0), 0u);
    EXPECT_NE(xterm.find("\x1b_Gi=31,"), std::string::npos);
    EXPECT_NE(xterm.find("\x1b[16t"), std::string::npos);
    EXPECT_EQ(xterm.substr(xterm.size() - 3), "\x1b[c");  // last: every terminal answers it
    // The Linux console prints what it does not understand, and has no
    // keyboard protocol; a dumb terminal is asked nothing.
    EXPECT_EQ(probe_questions("linux"), "\x1b[c");
    EXPECT_EQ(probe_questions("dumb"), "");
    // screen and tmux pass no graphics protocol on (screen shows it as its status line).
    for (const char* term : {"screen", "screen-256color", "screen.xterm-256color", "tmux-256color"}) {
        EXPECT_EQ(probe_questions(term), "\x1b[?u\x1b[16t\x1b[c") << term;
    }
    // Inside tmux with the outer terminal's TERM ($TMUX or $STY set): the
    // graphics question would land in the pane's title.
    EXPECT_EQ(probe_questions("xterm-256color", true), "\x1b[?u\x1b[16t\x1b[c");
    EXPECT_EQ(probe_questions(""), "");
}

TEST(TerminalProbe, WhatTheNameSays) {
    const struct {
        const char* term;
        bool cursor_sequences, linux_console;
    } cases[] = {
        {"", false, false},
        {"dumb", false, false},
        {"linux", true, true},
        {"linux-16color", true, true},
        {"xterm-256color", true, false},
        {"screen", true, false},
        {"tmux-256color", true, false},
        {"linuxish", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(term_kind(c.term).cursor_sequences, c.cursor_sequences) << c.term;
        EXPECT_EQ(takes_cursor_sequences(c.term), c.cursor_sequences) << c.term;
        EXPECT_EQ(term_kind(c.term).linux_console, c.linux_console) << c.term;
    }
}

TEST(TerminalProbe, Answers) {
    const Capabilities all = after("\x1b[?1u\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4;22c");
    EXPECT_TRUE(all.keyboard_protocol);
    EXPECT_TRUE(all.graphics_protocol);
    EXPECT_TRUE(all.sixel);
    EXPECT_EQ(all.cell_px_w, 8);
    EXPECT_EQ(all.cell_px_h, 16);
    EXPECT_TRUE(all.answered);

    const Capabilities none = after("\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[6;0;8t\x1b[?62;22c\x1b[?1u");
    EXPECT_FALSE(none.keyboard_protocol);  // a keyboard reply after the attributes answers nothing asked
    EXPECT_FALSE(none.graphics_protocol);
    EXPECT_FALSE(none.sixel);
    EXPECT_EQ(none.cell_px_h, 0);
    EXPECT_TRUE(none.answered);

    Capabilities caps;
    EXPECT_FALSE(take_reply(caps, parse_input("a", true).events.at(0)));  // a key is no reply
}

}  // namespace
}  // namespace console::term
