// The keys the window and the page keep: each row of the one table is found
// for the hosts that keep it, and only for them, with its own modifiers.
#include "host_keys.h"
#include "presses.h"

#include <gtest/gtest.h>

namespace console {
namespace {

using namespace pc_keyboard::presses;

// The press a row describes, with the modifiers its With names.
pc_keyboard::Press press_of_row(const HostKey& k, Mods extra = none) {
    pc_keyboard::Press p = at(k.place, extra);
    p.number = k.number;
    p.ctrl = p.ctrl || k.with == With::ctrl;
    p.left_alt = p.left_alt || k.with == With::alt || k.with == With::alt_shift_free;
    return p;
}

TEST(HostKeys, EveryRowIsFoundForTheHostsThatKeepIt) {
    for (const HostKey& k : host_keys) {
        if (!k.key_text.empty()) continue;  // by the layout's text: below
        const pc_keyboard::Press p = press_of_row(k);
        // A row shadowed by an earlier one, or kept by the wrong host, fails here.
        EXPECT_EQ(host_command(p, Host::window), k.keeps == Keeps::page ? HostCommand::none : k.command) << k.name;
        EXPECT_EQ(host_command(p, Host::page), k.keeps == Keeps::window ? HostCommand::none : k.command) << k.name;
    }
}

TEST(HostKeys, ModifiersBeyondTheRowsGiveTheKeyToTheProgram) {
    const struct {
        pc_keyboard::Press press;
        HostCommand window;
    } cases[] = {
        {fn(12, S), HostCommand::none},
        {fn(12, M), HostCommand::none},
        {fn(12, C | A), HostCommand::none},
        {fn(12, R | C), HostCommand::none},
        {fn(5, R), HostCommand::screenshot_shown},  // either Alt
        {fn(5, C | S), HostCommand::none},
        {fn(4, A), HostCommand::none},  // Alt+F4 is the program's
        {at(pc_keyboard::Place::enter, A | S | M), HostCommand::toggle_fullscreen},
        {at(pc_keyboard::Place::enter, R), HostCommand::toggle_fullscreen},
        {at(pc_keyboard::Place::enter, A | C), HostCommand::none},
        {at(pc_keyboard::Place::enter, none), HostCommand::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host_command(c.press, Host::window), c.window) << testing::PrintToString(c.press);
    }
}

TEST(HostKeys, LeavingThePageGoesByTheTextCtrlBracketTypes) {
    pc_keyboard::Press bracket = at(pc_keyboard::Place::main, C);
    bracket.us = ']';
    bracket.label = U']';
    EXPECT_EQ(host_command(bracket, Host::page), HostCommand::leave_screen);
    EXPECT_EQ(host_command(bracket, Host::window), HostCommand::none);
    pc_keyboard::Press tab = at(pc_keyboard::Place::tab, none);
    EXPECT_EQ(host_command(tab, Host::page), HostCommand::none);  // Tab belongs to the program
}

}  // namespace
}  // namespace console
