// The Ctrl-] prompt, fed the keys of terminal bytes.
#include "term_input.h"
#include "term_prompt.h"

#include <console_keys>

#include <gtest/gtest.h>

namespace console::term {
namespace {

using Do = KeyPrompt::Step::Do;

// What a run of bytes does through the prompt: the keys typed for the
// program, whether it asked to leave, how often it zoomed, and the prompt's
// row at the end.
struct Outcome {
    // Key texts in the order they were typed; steps that type an empty text leave no trace here.
    std::vector<std::string> typed;
    bool left = false;
    int zooms = 0;
    // Empty once the prompt has closed, so a case that leaves it out also checks that the prompt
    // is shut.
    std::string line;
    int scrolled = 0;  // rows down, less rows up
    // Compares every member. A case that lists only typed keys therefore also demands no leaving,
    // no zoom, no scrolling and an empty row.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by its name and the type's namespace, and uses it to show both outcomes
// when a comparison fails.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << testing::PrintToString(o.typed) << " left " << o.left << " zooms " << o.zooms << " line \"" << o.line << "\""
        << " scrolled " << o.scrolled;
}

// The prompt keeps its state from one call to the next, while the counts start afresh. The bytes
// are parsed as if the timeout had passed, so an Esc at the end is a key at once instead of
// waiting for more.
Outcome run(KeyPrompt& prompt, std::string_view bytes) {
    Outcome o;
    for (const auto& e : parse_input(bytes, true).events) {
        const KeyPrompt::Step step = prompt.press(e.key);
        switch (step.what) {
            case Do::type:
                if (!step.key.empty()) o.typed.push_back(step.key);
                break;
            case Do::leave: o.left = true; break;
            case Do::zoom: ++o.zooms; break;
            case Do::scroll_up: --o.scrolled; break;
            case Do::scroll_down: ++o.scrolled; break;
            case Do::nothing: break;
        }
    }
    // Read only after the last key, so an error that a later key cleared does not show.
    o.line = prompt.line();
    return o;
}

// The row expected of an open prompt made with the default arguments. With an error it starts with
// that: text Bogus and error no key "Bogus" give " no key "Bogus"; key name: Bogus_" and then the
// hint.
std::string open_line(std::string_view text, std::string_view error = {}) {
    std::string line = error.empty() ? " key name: " : " " + std::string(error) + "; key name: ";
    return line + std::string(text) + "_   (Enter types it, Esc cancels; q alone leaves, z alone zooms)";
}

TEST(KeyPrompt, Steps) {
    using keys::character;
    using keys::extended;
    const struct {
        const char* what;
        // The literals are cut after \x1d where a hexadecimal digit follows: a hex escape takes in
        // as many digits as it can, so "\x1dF4" would be one character too large for a char. A q
        // or z may follow directly.
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"keys pass through while it is closed", "ab\x1b[A", {{"a", "b", extended(keys::up)}}},
        {"Ctrl-] opens it", "\x1d", {{}, false, 0, open_line("")}},
        {"a name and Enter type that key",
         "\x1d"
         "F4\r",
         {{extended(keys::f4)}}},
        {"names as the key script writes them",
         "\x1d"
         "Alt-=\r\x1d"
         "ctrl-home\r",
         {{extended(keys::alt_equals), extended(keys::ctrl_home)}}},
        {"keys after it go to the program again",
         "\x1d"
         "F4\rx",
         {{extended(keys::f4), "x"}}},
        {"Ctrl-] twice types Ctrl-]", "\x1d\x1d", {{character(29)}}},
        {"q alone leaves", "\x1dq", {{}, true}},
        {"Q alone leaves", "\x1dQ", {{}, true}},
        {"z alone zooms and closes", "\x1dz", {{}, false, 1}},
        {"q inside a name is a letter",
         "\x1d"
         "Fq",
         {{}, false, 0, open_line("Fq")}},
        {"no such key: said, and the prompt stays",
         "\x1d"
         "Bogus\r",
         {{}, false, 0, open_line("Bogus", "no key \"Bogus\"")}},
        {"typing on clears the error",
         "\x1d"
         "Bogus\rx",
         {{}, false, 0, open_line("Bogusx")}},
        {"Backspace takes a character back",
         "\x1d"
         "F44\x7f\r",
         {{extended(keys::f4)}}},
        {"Backspace on nothing does nothing",
         "\x1d\x7f\x7f"
         "F1\r",
         {{extended(keys::f1)}}},
        {"Esc cancels",
         "\x1d"
         "F4\x1b",
         {}},
        {"Enter on nothing closes it", "\x1d\rx", {{"x"}}},
        {"control keys and spaces are not part of a name",
         "\x1d"
         "F \x01"
         "4\r",
         {{extended(keys::f4)}}},
        {"Up alone scrolls up", "\x1d\x1b[A", {{}, false, 0, "", -1}},
        {"Down alone scrolls down, and the prompt closes", "\x1d\x1b[Bx", {{"x"}, false, 0, "", 1}},
        {"Up inside a name does nothing",
         "\x1d"
         "F\x1b[A"
         "4\r",
         {{extended(keys::f4)}}},
        {"a name is at most 24 characters",
         "\x1d" + std::string(30, 'x'),
         {{}, false, 0, open_line(std::string(24, 'x'))}},
    };
    for (const auto& c : cases) {
        // A new prompt for each case, so that no open row or half-typed name carries over to the
        // next.
        KeyPrompt prompt;
        EXPECT_EQ(run(prompt, c.bytes), c.outcome) << c.what;
    }
}

TEST(KeyPrompt, WhereNothingZoomsAndTheTextIsNotShown) {
    KeyPrompt prompt(false, true);
    // Here z does not zoom but goes into the name. The Up after it then finds a name begun and
    // does nothing, so nothing is scrolled and the row still shows z.
    EXPECT_EQ(run(prompt, "\x1dz\x1b[A"),
              (Outcome{{}, false, 0, " key name: z_   (Enter types it, Esc cancels; q alone leaves)"}));
    KeyPrompt refusing(false, true);
    EXPECT_EQ(refusing.press(parse_input("\x1d", true).events.at(0).key).refused, "");
    run(refusing, "Bogus");
    // The unknown name is handed back in the step. The prompt stays open: the run below sends F4
    // and Enter with no second Ctrl-], and still types the key.
    EXPECT_EQ(refusing.press(parse_input("\r", true).events.at(0).key).refused, "Bogus");
    // The name starts afresh after a refusal.
    EXPECT_EQ(run(refusing, "F4\r"), (Outcome{{keys::extended(keys::f4)}}));
}

TEST(KeyPrompt, NamesTheScrollingKeysWhereTheyScroll) {
    KeyPrompt prompt;
    run(prompt, "\x1d");
    // This shorter hint is 78 characters long with an empty name, which leaves it within a row of
    // 80 columns.
    EXPECT_EQ(prompt.line(true), " key name: _  (Enter types it, Esc cancels; q leaves, z zooms, Up/Down scroll)");
    EXPECT_LE(prompt.line(true).size(), 80u);
}

// A key passing through a closed prompt leaves the row alone, while opening and closing both
// change it.
TEST(KeyPrompt, SaysWhenItsRowChanges) {
    KeyPrompt prompt;
    EXPECT_FALSE(prompt.press(parse_input("a", true).events.at(0).key).redraw);
    EXPECT_TRUE(prompt.press(parse_input("\x1d", true).events.at(0).key).redraw);
    EXPECT_TRUE(prompt.open());
    // The lone Esc is an event only because the timeout is given as passed; otherwise there would
    // be no events and at(0) would throw.
    EXPECT_TRUE(prompt.press(parse_input("\x1b", true).events.at(0).key).redraw);
    EXPECT_FALSE(prompt.open());
}

}  // namespace
}  // namespace console::term
