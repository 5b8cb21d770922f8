// The host layer's parts on their own: the run contract read from an
// environment, and program starts on one back-end.
#include "backend_choice.h"
#include "command_line.h"
#include "front_door.h"
#include "headless_backend.h"
#include "help.h"
#include "keyscript.h"
#include "program_starts.h"
#include "run_contract.h"

#include <console_host>

#include "environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace console {
namespace {

using test_support::environment_of;

// Gives "" for a contract that read well, so comparing with an expected message also fails when
// the value was accepted.
std::string error_of(const std::map<std::string, std::string>& vars) {
    auto c = read_run_contract(environment_of(vars));
    auto* e = std::get_if<ContractError>(&c);
    return e ? e->message : std::string();
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the test goes on with a default contract.
RunContract contract_of(const std::map<std::string, std::string>& vars) {
    auto c = read_run_contract(environment_of(vars));
    EXPECT_TRUE(std::holds_alternative<RunContract>(c)) << error_of(vars);
    return std::holds_alternative<RunContract>(c) ? std::get<RunContract>(c) : RunContract{};
}

// A back-end named in ZORBLATT_CONSOLE wins over a display. SDL_VIDEODRIVER counts even when set
// to an empty text, while an empty DISPLAY is no display, as RefusesWhatItCannotDo shows.
TEST(RunContractValue, ChoosesTheBackEndFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> vars;
        RunContract::Kind kind;
    } cases[] = {
        {{{"DISPLAY", ":0"}}, RunContract::Kind::window},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, RunContract::Kind::window},
        {{{"SDL_VIDEODRIVER", ""}}, RunContract::Kind::window},
        {{{"ZORBLATT_CONSOLE", "headless"}}, RunContract::Kind::headless},
        {{{"ZORBLATT_CONSOLE", "window"}, {"DISPLAY", ":0"}}, RunContract::Kind::window},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"DISPLAY", ":0"}}, RunContract::Kind::headless},
        {{{"ZORBLATT_CONSOLE", "terminal"}, {"DISPLAY", ":0"}}, RunContract::Kind::terminal},
    };
    for (const auto& c : cases) EXPECT_EQ(contract_of(c.vars).kind, c.kind);
    // Without a display, a terminal on standard input and output is the default.
    auto on_terminal = read_run_contract(environment_of({}), true);
    // ASSERT rather than EXPECT, since std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<RunContract>(on_terminal));
    EXPECT_EQ(std::get<RunContract>(on_terminal).kind, RunContract::Kind::terminal);
    // Both ways to show the programs are there, a display and a terminal: the display comes first.
    auto display_first = read_run_contract(environment_of({{"DISPLAY", ":0"}}), true);
    ASSERT_TRUE(std::holds_alternative<RunContract>(display_first));
    EXPECT_EQ(std::get<RunContract>(display_first).kind, RunContract::Kind::window);
}

// Without ZORBLATT_TERMINAL, a TERM that is unset, empty or "dumb" gives lines. With it, the
// variable decides in both directions: cells on a dumb terminal, lines on an xterm. A run of
// another kind keeps lines false whatever the two say.
TEST(RunContractValue, TerminalsThatCannotPlaceTheCursorGetLines) {
    struct Case {
        std::map<std::string, std::string> vars;
        bool lines;
    } cases[] = {
        {{{"ZORBLATT_CONSOLE", "terminal"}, {"TERM", "xterm-256color"}}, false},
        {{{"ZORBLATT_CONSOLE", "terminal"}, {"TERM", "dumb"}}, true},
        {{{"ZORBLATT_CONSOLE", "terminal"}, {"TERM", ""}}, true},
        {{{"ZORBLATT_CONSOLE", "terminal"}}, true},
        {{{"ZORBLATT_CONSOLE", "terminal"}, {"TERM", "dumb"}, {"ZORBLATT_TERMINAL", "cells"}}, false},
        {{{"ZORBLATT_CONSOLE", "terminal"}, {"TERM", "xterm"}, {"ZORBLATT_TERMINAL", "lines"}}, true},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_TERMINAL", "lines"}}, false},  // only a terminal run
        {{{"DISPLAY", ":0"}, {"TERM", "dumb"}}, false},
    };
    // The row's variables are printed on failure, as the rows differ in little else.
    for (const auto& c : cases) EXPECT_EQ(contract_of(c.vars).lines, c.lines) << testing::PrintToString(c.vars);
    // The default without a display, in a dumb terminal.
    auto dumb = read_run_contract(environment_of({{"TERM", "dumb"}}), true);
    ASSERT_TRUE(std::holds_alternative<RunContract>(dumb));
    EXPECT_EQ(std::get<RunContract>(dumb).kind, RunContract::Kind::terminal);
    // The kind here comes from on_terminal alone, so TERM is also consulted when the terminal was
    // not asked for by name.
    EXPECT_TRUE(std::get<RunContract>(dumb).lines);
}

TEST(RunContractValue, RefusesWhatItCannotDo) {
    // No display, for the window by default or asked for by name.
    for (const auto& vars : {std::map<std::string, std::string>{{"DISPLAY", ""}},
                             std::map<std::string, std::string>{{"ZORBLATT_CONSOLE", "window"}, {"DISPLAY", ""}}}) {
        auto none = read_run_contract(environment_of(vars));
        ASSERT_TRUE(std::holds_alternative<ContractError>(none));
        // no_display tells this refusal apart from a bad value, so that a caller can add how to
        // run without a display.
        EXPECT_TRUE(std::get<ContractError>(none).no_display);
        EXPECT_EQ(std::get<ContractError>(none).status, 2);
    }

    // Messages are compared whole, so their wording and the listed choices are fixed here. The
    // rows that test other variables name headless or terminal, which need no display, leaving the
    // bad value as the one thing to refuse. 9 and 17 lie just above the ranges 1 to 8 and 1 to 16,
    // and "2x" starts like a number but does not end like one.
    struct Case {
        std::map<std::string, std::string> vars;
        std::string message;
    } cases[] = {
        {{{"ZORBLATT_CONSOLE", "tty"}},
         "ZORBLATT_CONSOLE must be \"window\", \"headless\" or \"terminal\", not \"tty\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_CHAIN", "skip"}},
         "ZORBLATT_CHAIN must be \"follow\" or \"stop\", not \"skip\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_ADAPTER", "ega"}},
         "ZORBLATT_ADAPTER must be \"colour\" or \"mono\", not \"ega\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_RECORD_SCALE", "9"}},
         "ZORBLATT_RECORD_SCALE must be a whole number from 1 to 8, not \"9\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_RECORD_SCALE", "2x"}},
         "ZORBLATT_RECORD_SCALE must be a whole number from 1 to 8, not \"2x\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_START", "fork"}},
         "ZORBLATT_START must be \"process\" or \"exec\", not \"fork\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_SCALE", "17"}},
         "ZORBLATT_SCALE must be a whole number from 1 to 16, not \"17\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_SCALING", "smooth"}},
         "ZORBLATT_SCALING must be \"sharp\", \"integer\" or \"nearest\", not \"smooth\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_LOOK", "crt"}},
         "ZORBLATT_LOOK must be \"sharp\" or \"monitor\", not \"crt\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_CAPTURE_LOOK", "all"}},
         "ZORBLATT_CAPTURE_LOOK must be \"sharp\" or \"shown\", not \"all\""},
        {{{"ZORBLATT_CONSOLE", "terminal"}, {"ZORBLATT_TERMINAL", "braille"}},
         "ZORBLATT_TERMINAL must be \"cells\" or \"lines\", not \"braille\""},
        // What the environment holds reaches the terminal with its control bytes escaped.
        {{{"ZORBLATT_CONSOLE", "\x1b]0;owned\x07\x1b[2J"}},
         "ZORBLATT_CONSOLE must be \"window\", \"headless\" or \"terminal\", not \"\\x1b]0;owned\\x07\\x1b[2J\""},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.vars), c.message);
}

// Two contracts are read: c leaves the window's options unset, w sets them. Both name headless,
// which shows that a window option is read and kept for a run without a window.
TEST(RunContractValue, ReadsTheRestAsGiven) {
    const RunContract c = contract_of({{"ZORBLATT_CONSOLE", "headless"},
                                       {"ZORBLATT_KEYS", "k.txt"},
                                       {"ZORBLATT_SCREEN", "/tmp/s"},
                                       {"ZORBLATT_TRACE", ""},
                                       {"ZORBLATT_CHAIN", "stop"},
                                       {"ZORBLATT_ADAPTER", "mono"},
                                       {"ZORBLATT_MUTE", "1"},
                                       {"ZORBLATT_KEYS_POS", "17"},
                                       {"ZORBLATT_RECORD", "/tmp/run.gif"},
                                       {"ZORBLATT_RECORD_SCALE", "3"}});
    EXPECT_EQ(c.keys_path, "k.txt");
    EXPECT_EQ(c.screen_prefix, "/tmp/s");
    EXPECT_FALSE(c.trace_file);  // empty is unset
    EXPECT_TRUE(c.chain_stop);
    EXPECT_TRUE(c.monochrome);
    EXPECT_TRUE(c.mute);
    // Where an exec start left off in the key script; a text that is no number gives 0 instead of
    // an error, as the last check shows.
    EXPECT_EQ(c.keys_resume, 17u);
    EXPECT_EQ(c.record_path, "/tmp/run.gif");
    EXPECT_EQ(c.record_scale, 3);
    // On an optional this tests presence: it passes only when the setting is unset, and one
    // holding false would fail.
    EXPECT_FALSE(c.fullscreen);  // the settings file's, or the window's default
    EXPECT_FALSE(c.scale);
    const RunContract w = contract_of({{"ZORBLATT_CONSOLE", "headless"},
                                       {"ZORBLATT_FULLSCREEN", "0"},
                                       {"ZORBLATT_SCALE", "16"},
                                       {"ZORBLATT_SCALING", "nearest"},
                                       {"ZORBLATT_LOOK", "monitor"},
                                       {"ZORBLATT_CAPTURE_LOOK", "shown"}});
    // Comparing with false passes only when the option is set and false. An unset one would fail,
    // and the difference matters because only a set value goes over the settings file.
    EXPECT_EQ(w.fullscreen, false);
    // The top of the range is itself allowed; 17 is refused above.
    EXPECT_EQ(w.scale, 16);
    EXPECT_EQ(w.scaling, "nearest");
    EXPECT_EQ(w.look, "monitor");
    EXPECT_TRUE(w.capture_shown);
    EXPECT_EQ(contract_of({{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_FULLSCREEN", "1"}}).fullscreen, true);
    EXPECT_FALSE(contract_of({{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_MUTE", "0"}}).mute);
    EXPECT_EQ(contract_of({{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_KEYS_POS", "x"}}).keys_resume, 0u);
}

// ---- the command line

using Vars = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

// The name "prog" comes back in the "Try 'prog --help'" line of the messages.
std::variant<CommandLine, ContractError> line_of(const Args& args, const Vars& vars = {}) {
    return read_command_line("prog", args, environment_of(vars));
}

// For lines that should be accepted. The error's message is fetched only when the check fails, so
// std::get then finds a ContractError.
CommandLine run_line_of(const Args& args, const Vars& vars = {}) {
    auto line = line_of(args, vars);
    EXPECT_TRUE(std::holds_alternative<CommandLine>(line)) << std::get<ContractError>(line).message;
    return std::holds_alternative<CommandLine>(line) ? std::get<CommandLine>(line) : CommandLine{};
}

// Each row is checked twice: the options must give the same contract as the variables set by hand,
// and the variables reported must be exactly those in the row. --window stands for two of them,
// with fullscreen set to "0" rather than left unset, so it can overrule a fullscreen setting from
// elsewhere.
TEST(CommandLine, AnOptionIsTheVariableItStandsFor) {
    const struct {
        Args args;
        Vars vars;
    } cases[] = {
        {{"--headless"}, {{"ZORBLATT_CONSOLE", "headless"}}},
        {{"--head"}, {{"ZORBLATT_CONSOLE", "headless"}}},  // an abbreviation, as GNU options allow
        {{"--terminal"}, {{"ZORBLATT_CONSOLE", "terminal"}}},
        {{"--terminal=lines"}, {{"ZORBLATT_CONSOLE", "terminal"}, {"ZORBLATT_TERMINAL", "lines"}}},
        {{"--term=cells"}, {{"ZORBLATT_CONSOLE", "terminal"}, {"ZORBLATT_TERMINAL", "cells"}}},
        {{"--window"}, {{"ZORBLATT_CONSOLE", "window"}, {"ZORBLATT_FULLSCREEN", "0"}}},
        {{"--fullscreen"}, {{"ZORBLATT_CONSOLE", "window"}, {"ZORBLATT_FULLSCREEN", "1"}}},
        {{"--headless", "--keys", "k.txt", "--screen=/tmp/s", "--trace", "t.txt"},
         {{"ZORBLATT_CONSOLE", "headless"},
          {"ZORBLATT_KEYS", "k.txt"},
          {"ZORBLATT_SCREEN", "/tmp/s"},
          {"ZORBLATT_TRACE", "t.txt"}}},
        {{"--scale", "3", "--scaling=integer", "--mute"},
         {{"ZORBLATT_SCALE", "3"}, {"ZORBLATT_SCALING", "integer"}, {"ZORBLATT_MUTE", "1"}}},
        {{"--look=monitor", "--capture-look", "shown"},
         {{"ZORBLATT_LOOK", "monitor"}, {"ZORBLATT_CAPTURE_LOOK", "shown"}}},
    };
    for (const auto& c : cases) {
        // Rows such as --window or --scale need a display to be accepted. It goes into the
        // environment only, so DISPLAY is not expected among the line's variables.
        const Vars display = {{"DISPLAY", ":0"}};
        Vars with_display = c.vars;
        with_display.insert(display.begin(), display.end());
        const CommandLine line = run_line_of(c.args, display);
        EXPECT_EQ(line.action, CommandLine::Action::run);
        // Compares every member through the defaulted operator==, so a member added to RunContract
        // is covered without a change here.
        EXPECT_EQ(line.contract, contract_of(with_display)) << c.args[0];
        // Turned into a map so that the order in which the options were given does not matter.
        EXPECT_EQ(Vars(line.variables.begin(), line.variables.end()), c.vars) << c.args[0];
    }
    // With no options at all, the contract is the environment's own.
    EXPECT_EQ(run_line_of({}, {{"ZORBLATT_CONSOLE", "headless"}}).contract,
              contract_of({{"ZORBLATT_CONSOLE", "headless"}}));
}

TEST(CommandLine, AnOptionWinsOverItsVariableAndTheLastOverTheFirst) {
    EXPECT_EQ(run_line_of({"--terminal"}, {{"ZORBLATT_CONSOLE", "headless"}}).contract.kind,
              RunContract::Kind::terminal);
    EXPECT_EQ(run_line_of({"--scale", "5"}, {{"ZORBLATT_SCALE", "2"}, {"DISPLAY", ":0"}}).contract.scale, 5);
    // --window sets fullscreen to false, which replaces the "1" of the variable and not just the
    // choice of back-end.
    EXPECT_EQ(run_line_of({"--window"}, {{"ZORBLATT_FULLSCREEN", "1"}, {"DISPLAY", ":0"}}).contract.fullscreen, false);
    // A variable the option stands in for is not read at all, so its bad value does not matter.
    EXPECT_EQ(run_line_of({"--headless"}, {{"ZORBLATT_CONSOLE", "tty"}}).contract.kind, RunContract::Kind::headless);
    // Two options for the same variable: the later one decides, here the window.
    EXPECT_EQ(run_line_of({"--headless", "--window"}, {{"DISPLAY", ":0"}}).contract.kind, RunContract::Kind::window);
    const CommandLine twice = run_line_of({"--headless", "--keys", "a", "--keys", "b"});
    EXPECT_EQ(twice.contract.keys_path, "b");
    // Looks at the last entry only: "b" must come at the end of the list, and nothing is said
    // about whether "a" is still in it.
    EXPECT_EQ(twice.variables.back(), (std::pair<std::string, std::string>{"ZORBLATT_KEYS", "b"}));
}

// The first of these options ends the reading of the line: "-h" before "--bogus" still gives help.
// Options ahead of it are read as usual, as with "--headless --version".
TEST(CommandLine, HelpVersionAndTheListAnswerAtOnce) {
    const struct {
        Args args;
        CommandLine::Action action;
    } cases[] = {
        {{"--help"}, CommandLine::Action::help},
        {{"-h", "--bogus"}, CommandLine::Action::help},
        {{"--headless", "--version"}, CommandLine::Action::version},
        {{"-V"}, CommandLine::Action::version},
        {{"--list-programs"}, CommandLine::Action::list_programs},
    };
    // No display and a bad variable: neither is looked at.
    for (const auto& c : cases)
        EXPECT_EQ(run_line_of(c.args, {{"ZORBLATT_CONSOLE", "tty"}}).action, c.action) << c.args[0];
}

// Covers how the options are parsed (unknown, ambiguous, missing or unwanted arguments), then the
// values they take. "--s" fits three options and is refused, and "--ke" is reported under its full
// name "--keys". "-hx" passes while "-xh" does not, since bundled letters are taken from the left.
TEST(CommandLine, RefusesBadOptionsWithAMessageAndStatus2) {
    const struct {
        Args args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--headless=yes"}, "option '--headless' doesn't allow an argument"},
        {{"--s", "2"}, "option '--s' is ambiguous; possibilities: '--screen' '--scale' '--scaling'"},
        {{"--keys"}, "option '--keys' requires an argument"},
        {{"--headless", "--ke"}, "option '--keys' requires an argument"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-hx"}, ""},  // -h answers first
        {{"-xh"}, "invalid option -- 'x'"},
        {{"quiz"}, "unexpected argument 'quiz': the programs take none"},
        {{"--", "--headless"}, "unexpected argument '--headless': the programs take none"},
        {{"--scale", "0"}, "--scale must be a whole number from 1 to 16, not \"0\""},
        {{"--scale=2.5"}, "--scale must be a whole number from 1 to 16, not \"2.5\""},
        {{"--scaling", "smooth"}, "--scaling must be \"sharp\", \"integer\" or \"nearest\", not \"smooth\""},
        {{"--look=crt"}, "--look must be \"sharp\" or \"monitor\", not \"crt\""},
        {{"--capture-look=monitor"}, "--capture-look must be \"sharp\" or \"shown\", not \"monitor\""},
        {{"--headless", "--keys", ""}, "option '--keys' needs a FILE, not an empty text"},
        {{"--window", "--keys", "k.txt"}, "--keys is for a headless run, which reads a key script: add --headless"},
        {{"--terminal=braille"}, "--terminal must be \"cells\" or \"lines\", not \"braille\""},
        {{"--terminal="}, "option '--terminal' needs a FORM, not an empty text"},
        {{"--terminal", "lines"}, "unexpected argument 'lines': the programs take none"},  // only with "="
    };
    for (const auto& c : cases) {
        // A display is given, so that no row can be refused merely for the lack of one.
        auto line = line_of(c.args, {{"DISPLAY", ":0"}});
        // An empty message marks a row that must be accepted.
        if (c.message.empty()) {
            EXPECT_TRUE(std::holds_alternative<CommandLine>(line)) << c.args[0];
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ContractError>(line)) << c.args[0];
        const ContractError& e = std::get<ContractError>(line);
        // A refusal that comes from the options carries the hint about --help; the ones below that
        // come from a variable do not.
        EXPECT_EQ(e.message, c.message + "\nTry 'prog --help' for more information.");
        EXPECT_EQ(e.status, 2);
    }
    // A key script in the environment of a terminal run is refused, as --keys is.
    auto keys = line_of({"--terminal"}, {{"ZORBLATT_KEYS", "k.txt"}});
    ASSERT_TRUE(std::holds_alternative<ContractError>(keys));
    EXPECT_EQ(std::get<ContractError>(keys).message,
              "ZORBLATT_KEYS is for a headless run, which reads a key script: unset it, or add --headless");
    EXPECT_EQ(std::get<ContractError>(keys).status, 2);
    // The same variable is fine once the run is headless, so it is the pair that is refused and
    // not the variable.
    EXPECT_TRUE(std::holds_alternative<CommandLine>(line_of({"--headless"}, {{"ZORBLATT_KEYS", "k.txt"}})));
    // A bad variable that no option stands in for is still refused, as the variable.
    auto bad = line_of({"--headless"}, {{"ZORBLATT_CHAIN", "skip"}});
    ASSERT_TRUE(std::holds_alternative<ContractError>(bad));
    // The same text as read_run_contract gives by itself, naming the variable because no option
    // was involved.
    EXPECT_EQ(std::get<ContractError>(bad).message, "ZORBLATT_CHAIN must be \"follow\" or \"stop\", not \"skip\"");
}

TEST(CommandLine, HelpAndTheManualPageSayWhatTheTablesHold) {
    // The functions are null because the texts are made from the table without running a program.
    // In the last field a tab parts a key from its meaning and a line feed ends the pair; "second"
    // leaves it empty.
    constexpr Program table[] = {{"first", nullptr,
                                  "The first program of a table, with a paragraph long enough to be wrapped at the "
                                  "seventy-ninth column of the terminal.",
                                  "F1\tone key\nAlt+F3\tanother -- key\n"},
                                 {"second", nullptr, "The second.", ""}};
    const std::string help = help_text(table[0], table);
    std::istringstream lines(help);
    // No line may pass 79 bytes; the long first description is there to force a wrap.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    // rfind with position 0 can match only at the start, so this asks whether the help begins with
    // the text. The text stops at a comma well before the first wrap.
    EXPECT_EQ(help.rfind("Usage: first [OPTION]...\nThe first program of a table,", 0), 0u) << help;
    EXPECT_NE(help.find("\n  Alt+F3                  another -- key\n"), std::string::npos) << help;
    // A program without keys gets no "Keys:" heading at all.
    EXPECT_EQ(help_text(table[1], table).find("Keys:"), std::string::npos);
    // Goes through the real tables of options and variables, so one added there must turn up in
    // the help too.
    for (const Option& o : command_line_options()) EXPECT_NE(help.find(std::string("--") + o.name), std::string::npos);
    for (const VariableHelp& v : run_contract_variables()) EXPECT_NE(help.find(v.name), std::string::npos);
    EXPECT_EQ(version_text(table[1]), "second (ZORBLATT collection) " + std::string(collection_version()) + "\n");

    // Only "first" is handed over as shown and stands in the NAME section, while "second" still
    // gets its own subsection from the table.
    constexpr std::string_view shown[] = {"first"};
    const std::string page = manual_page(table, shown);
    EXPECT_EQ(page.rfind(".TH ZORBLATT 6 ", 0), 0u);
    EXPECT_NE(page.find(".SH NAME\nfirst \\- "), std::string::npos);
    EXPECT_NE(page.find(".SS second\nThe second.\n"), std::string::npos);
    // In the manual page "--" is written with escaped hyphens, since roff may otherwise set a
    // plain "-" as a typographic hyphen that cannot be copied as an option.
    EXPECT_NE(page.find(".TP\n.B Alt+F3\nanother \\-\\- key\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".B \\-\\-list\\-programs\n"), std::string::npos);
    EXPECT_NE(page.find(".BI \\-\\-keys \" FILE\"\n"), std::string::npos);
    // An optional argument, given only with "=".
    EXPECT_NE(help.find("    --terminal[=FORM]"), std::string::npos) << help;
    EXPECT_NE(page.find(".BI \\-\\-terminal \"[=\" FORM ]\n"), std::string::npos) << page;
    EXPECT_NE(page.find("seventy-ninth"), std::string::npos);  // a hyphen in a word stays one
    // The terminal's prompt (its keys, leaving, the zoom) and the way back after SIGKILL.
    for (const std::string& text : {help, page}) {
        // The help and the page must spell these keys alike, with the plain hyphen of "Ctrl-]" in
        // both.
        for (const char* key : {"Ctrl-] NAME Enter", "Ctrl-] q", "Ctrl-] z", "Ctrl-] Up, Down"}) {
            EXPECT_NE(text.find(key), std::string::npos) << key;
        }
        EXPECT_NE(text.find("SIGKILL"), std::string::npos);
        EXPECT_NE(text.find("reset"), std::string::npos);
    }
    EXPECT_NE(page.find(".SH TERMINAL\n"), std::string::npos);
}

TEST(ProgramTable, FindsNamesWithoutRegardToCase) {
    constexpr Program table[] = {{"zorblatt", nullptr}, {"return", nullptr}};
    // Compares addresses: the result points at the table's own row, not at a copy.
    EXPECT_EQ(find_program(table, "ZORBLATT"), &table[0]);
    EXPECT_EQ(find_program(table, "Return"), &table[1]);
    // A beginning of a name is not enough, unlike with the options, which may be shortened.
    EXPECT_EQ(find_program(table, "zorblat"), nullptr);
    EXPECT_EQ(find_program(table, ""), nullptr);
}

// ---- program starts on one headless back-end

std::ostringstream* program_log = nullptr;
// The programs below are plain functions that get only a Console, so what they see reaches the
// tests through variables such as this one. -1 marks that second_program has not run.
double start_clock = -1;

// Leaves a colour and a text behind on purpose: second_program would log them if the next start
// kept anything of the screen. It reads one key, so whatever was typed after it is left for the
// next program.
void first_program(Console& con) {
    con.set_colour(14, 1);
    con.print_text("first:" + con.wait_key());
    con.chain_program("SECOND");
}

void second_program(Console& con) {
    // A fresh console: the colours, the screen and the clock as at a process start.
    start_clock = con.now_ms();
    *program_log << "second sees colour " << con.snapshot().attr_at(1, 1) << " text '" << con.snapshot().row(1)
                 << "'\n";
    // The loop has no way out of its own: the run ends from within wait_key once the key script is
    // used up, and the tests expect status 0 then.
    for (;;) {
        const std::string key = con.wait_key();
        *program_log << "second reads " << key << "\n";
    }
}

// Asks for the start without reading a key, so it can run with an empty script.
void chains_far(Console& con) { con.chain_program("no-such-program-anywhere"); }

// After each key: which snap dumps are on the disk, and how many snaps the
// console holds.
std::filesystem::path snap_prefix;
void snapper(Console& con) {
    for (;;) {
        const std::string key = con.wait_key();
        *program_log << key << ":";
        // Looked up in a fixed order after each key, so the log shows at which key a dump was
        // first on the disk.
        for (const char* name : {"one", "two", "three"}) {
            if (std::filesystem::exists(snap_prefix.string() + "-" + name + ".png")) *program_log << " " << name;
        }
        *program_log << " held " << snaps_held(con) << "\n";
    }
}

// first_program chains to "SECOND" in capitals, which find_program matches to the row "second".
constexpr Program table[] = {
    {"first", first_program}, {"second", second_program}, {"far", chains_far}, {"snapper", snapper}};

// A folder, a log and a way to run one program for a single test. The constructor points
// program_log at this object's log, so only one of these may be alive at a time.
struct Starts {
    // The test's name is part of the folder's, so that tests in this group do not write into each
    // other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zorblatt-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ostringstream log;
    Starts() {
        std::filesystem::create_directories(dir);
        program_log = &log;
    }
    ~Starts() {
        std::filesystem::remove_all(dir);
        // The log is about to go, so the pointer must not outlast it.
        program_log = nullptr;
    }
    // The program's name must be in the table, as the result of find_program is dereferenced. The
    // contract's kind and trace file are overwritten; its other members stay as the caller set
    // them.
    int run(const std::string& first, const std::string& keys, RunContract contract = {}) {
        ParsedScript parsed = parse_key_script(keys);
        HostBackend host;
        auto backend = std::make_unique<HeadlessBackend>(std::move(parsed.items), keys.size());
        // Must come before the move: afterwards backend is empty and get() would give null. host
        // owns the back-end, and this is a second, plain pointer to the same object.
        host.headless = backend.get();
        host.backend = std::move(backend);
        contract.kind = RunContract::Kind::headless;
        contract.trace_file = (dir / "trace.txt").string();
        return run_programs(table, *find_program(table, first), contract, host);
    }
    // Reads the file after the run; when there is none, the result is "".
    std::string trace() const {
        std::ifstream in(dir / "trace.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST(ProgramStarts, TheNextProgramRunsOnTheSameBackEndAsIfFreshlyStarted) {
    Starts s;
    // Reset because the variable is shared: a value from an earlier test could otherwise pass for
    // this run's.
    start_clock = -1;
    EXPECT_EQ(s.run("first", "ab<wait:50>c"), 0);
    // The chain is traced with the name as the program asked for it, the start with the name from
    // the table.
    EXPECT_EQ(s.trace(), "start first\nchain SECOND\nstart second\nexit 0\n");
    // "b" was typed ahead before the start and is still in the keyboard buffer.
    EXPECT_EQ(s.log.str(), "second sees colour 7 text ''\nsecond reads b\nsecond reads c\n");
    // A console that has run nothing gives the clock's expected value, so the test need not spell
    // out what a start looks like.
    HeadlessBackend fresh_backend;
    const Console fresh(fresh_backend, {});
    EXPECT_EQ(start_clock, fresh.now_ms());
}

TEST(ProgramStarts, ChainStopEndsAtTheFirstStart) {
    Starts s;
    RunContract c;
    c.chain_stop = true;
    EXPECT_EQ(s.run("first", "ab", c), 0);
    // The request is still traced, but no "start second" follows, and the log stays empty because
    // second_program never ran.
    EXPECT_EQ(s.trace(), "start first\nchain SECOND\nexit 0\n");
    EXPECT_EQ(s.log.str(), "");
}

TEST(ProgramStarts, ANameFoundNowhereEndsWithStatus127) {
    Starts s;
    // Must begin before the run, since the message goes to standard error while it lasts.
    testing::internal::CaptureStderr();
    // 127 is the status a shell gives for a command it cannot find.
    EXPECT_EQ(s.run("far", ""), 127);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot start \"no-such-program-anywhere\""), std::string::npos) << err;
    // The failed start leaves no start line of its own, only the request and the exit.
    EXPECT_EQ(s.trace(), "start far\nchain no-such-program-anywhere\nexit 127\n");
}

// Snaps are written when they are taken and not kept: a run holds none,
// however many its script takes.
TEST(ProgramStarts, SnapsAreWrittenAndDropped) {
    Starts s;
    snap_prefix = s.dir / "screen";
    RunContract c;
    c.screen_prefix = snap_prefix.string();
    // The snaps stand between the keys, so each should be on the disk when the next key is read:
    // nothing at "a", "one" at "b", all three at "c". Dumps written only at the end of the run
    // would leave these lines bare.
    EXPECT_EQ(s.run("snapper", "a<snap:one>b<snap:two><snap:three>c", c), 0);
    EXPECT_EQ(s.log.str(), "a: held 0\nb: one held 0\nc: one two three held 0\n");
    // A snap is written as a text file too, next to the picture that snapper looks for.
    EXPECT_TRUE(std::filesystem::exists(snap_prefix.string() + "-three.txt"));
}

// A snap that cannot be written is said at the end, and fails the run.
TEST(ProgramStarts, ASnapThatCannotBeWrittenFailsTheRun) {
    Starts s;
    // The folder "none" is never made, so opening the dump fails although the test's own folder
    // exists.
    snap_prefix = s.dir / "none" / "screen";
    RunContract c;
    c.screen_prefix = snap_prefix.string();
    testing::internal::CaptureStderr();
    // The status is 2 even though the program itself met no error.
    EXPECT_EQ(s.run("snapper", "a<snap:one>b", c), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("snapper: cannot write the screen dump " + snap_prefix.string() +
                       "-one.txt: No such file or directory\n"),
              std::string::npos)
        << err;
    // The failed dump adds no line of its own to the trace; it shows only in the exit status.
    EXPECT_EQ(s.trace(), "start snapper\nexit 2\n");
}

}  // namespace
}  // namespace console
