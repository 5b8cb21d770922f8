/*
 * Reads a program's arguments into a run contract by treating each option of a run as environment
 * variables set for that run. A table says which variables an option sets; getopt_long splits the
 * words, the values are checked, and the resulting variables are laid over the given environment
 * before read_run_contract reads both as one. An option that is not for a run, such as help, ends
 * the reading at once. Errors are returned as text and nothing is printed here.
 */
#include "command_line.h"

#include <getopt.h>

#include <map>

namespace console {

namespace {

using Action = CommandLine::Action;

// The pairs are the variables an option sets. An empty value stands for the option's argument:
// "--scale 3" sets ZORBLATT_SCALE to 3, while "--window" sets two fixed values. The last field,
// given for terminal alone, makes the argument optional.
constexpr Option options[] = {
    {"help", 'h', nullptr, Action::help, {}, "show this help and exit"},
    {"version", 'V', nullptr, Action::version, {}, "show the version and exit"},
    {"window",
     0,
     nullptr,
     Action::run,
     {{{"ZORBLATT_CONSOLE", "window"}, {"ZORBLATT_FULLSCREEN", "0"}}},
     "play in a window, not in full screen"},
    {"fullscreen",
     0,
     nullptr,
     Action::run,
     {{{"ZORBLATT_CONSOLE", "window"}, {"ZORBLATT_FULLSCREEN", "1"}}},
     "play in a window in full screen (Alt+Enter leaves it)"},
    {"terminal",
     0,
     "FORM",
     Action::run,
     {{{"ZORBLATT_CONSOLE", "terminal"}, {"ZORBLATT_TERMINAL", ""}}},
     "play in this terminal. FORM: cells (the screen in text and block characters; the default) or lines "
     "(the screen's text as plain lines, for a screen reader, a braille display, a pipe or a log; the "
     "default where TERM is dumb or not set)",
     true},
    {"headless",
     0,
     nullptr,
     Action::run,
     {{{"ZORBLATT_CONSOLE", "headless"}}},
     "play with nothing shown and no sound, the keys from a key script"},
    {"keys", 0, "FILE", Action::run, {{{"ZORBLATT_KEYS", ""}}}, "the key script of a headless run"},
    {"screen",
     0,
     "PREFIX",
     Action::run,
     {{{"ZORBLATT_SCREEN", ""}}},
     "write the screen to PREFIX.txt and PREFIX.png at the end of the run, and to PREFIX-NAME.* at a "
     "<snap:NAME> of the key script"},
    {"trace",
     0,
     "FILE",
     Action::run,
     {{{"ZORBLATT_TRACE", ""}}},
     "append the run's events to FILE: program starts, tones, beeps, the exit status"},
    {"scale", 0, "N", Action::run, {{{"ZORBLATT_SCALE", ""}}}, "the window's size: 640x480 times N (1-16)"},
    {"scaling",
     0,
     "NAME",
     Action::run,
     {{{"ZORBLATT_SCALING", ""}}},
     "how the picture fills the window: sharp (every line of the same weight; the default), integer (whole "
     "pixels, the shape as near to 4:3 as they allow) or nearest"},
    {"look",
     0,
     "NAME",
     Action::run,
     {{{"ZORBLATT_LOOK", ""}}},
     "how the window and the page draw the picture: sharp (the pixels; the default) or monitor (as a colour "
     "monitor of the time showed it: scanlines, a soft beam, a mask and a little bloom, through OpenGL or "
     "WebGL). Ctrl+F9 in the window or the page switches between them"},
    {"capture-look",
     0,
     "NAME",
     Action::run,
     {{{"ZORBLATT_CAPTURE_LOOK", ""}}},
     "what a screenshot holds: sharp (the console's pixels, and with Alt+F5 the sharp picture at the window's "
     "scale; the default) or shown (the window's picture as drawn, in the monitor look too)"},
    {"mute", 0, nullptr, Action::run, {{{"ZORBLATT_MUTE", "1"}}}, "start with the speaker muted (F12 in the window)"},
    {"list-programs",
     0,
     nullptr,
     Action::list_programs,
     {},
     "print the names the collection's programs are started by, one a line, and exit"},
};

// Text for the help only. Reading and checking the variables does not use this table, so a change
// to what a variable accepts has to be made here as well.
constexpr VariableHelp variables[] = {
    {"ZORBLATT_CONSOLE",
     "window, terminal or headless. Without it: a window where there is a display (DISPLAY or WAYLAND_DISPLAY "
     "set and not empty, or SDL_VIDEODRIVER set), else the terminal the program runs in; with neither, a "
     "message and status 2"},
    {"ZORBLATT_TERMINAL",
     "cells or lines: the form of a terminal run (--terminal). Without it: lines where TERM is dumb or not set, "
     "else cells"},
    {"ZORBLATT_KEYS", "the key script of a headless run"},
    {"ZORBLATT_SCREEN", "the path prefix of the screen dumps"},
    {"ZORBLATT_TRACE", "the trace file, appended to"},
    {"ZORBLATT_CHAIN",
     "follow (the default): a program started by another one goes on with the key script; stop: the run ends "
     "at the first start, with its trace line and the dump"},
    {"ZORBLATT_ADAPTER", "colour (the default) or mono, a monochrome display adapter"},
    {"ZORBLATT_MUTE", "1: start with the speaker muted"},
    {"ZORBLATT_FULLSCREEN", "1: start the window in full screen; 0: not"},
    {"ZORBLATT_SCALE", "1-16: the window 640x480 times this"},
    {"ZORBLATT_SCALING", "sharp, integer or nearest"},
    {"ZORBLATT_LOOK", "sharp or monitor (--look)"},
    {"ZORBLATT_CAPTURE_LOOK", "sharp or shown (--capture-look)"},
    {"ZORBLATT_RECORD", "PATH.gif: record the whole run as an animated GIF"},
    {"ZORBLATT_RECORD_SCALE", "1-8: pixels a screen pixel in a recording (1 by default)"},
    {"ZORBLATT_START", "exec: every program start replaces the process, for comparison in tests"},
    {"ZORBLATT_DEBUG_TIMING", "1: the window reports its timings on standard error"},
};

std::string with_hint(std::string_view program, const std::string& message) {
    return message + "\nTry '" + std::string(program) + " --help' for more information.";
}

// Lies above every character code, so the value of an option without a short name cannot be taken
// for a short one.
constexpr int long_only = 256;

// The value getopt_long gives for an option.
int value_of(std::size_t index) {
    return options[index].short_name ? options[index].short_name : long_only + static_cast<int>(index);
}

// The reverse of value_of. It returns null for 0 and for characters that are no option, which
// refusal relies on to tell its cases apart.
const Option* option_of(int value) {
    for (std::size_t i = 0; i < std::size(options); ++i) {
        if (value_of(i) == value) return &options[i];
    }
    return nullptr;
}

// Why getopt_long refused an option, in its own words, which it would print
// itself: `seen` is the option it took (0 for a long one it does not know),
// `arg` the word of a long one.
std::string refusal(int result, int seen, const std::string& arg) {
    // A known option was refused for its argument: ':' means one is missing, and otherwise one was
    // given to an option that takes none.
    if (const Option* o = option_of(seen)) {
        return "option '--" + std::string(o->name) + "' " +
               (result == ':' ? "requires an argument" : "doesn't allow an argument");
    }
    if (seen != 0) return "invalid option -- '" + std::string(1, static_cast<char>(seen)) + "'";
    // For "--sc=2" the '=' is at 4, so two characters are taken and the name is "sc". Without an
    // '=' the count is huge and substr stops at the end of the word.
    const std::string name = arg.substr(2, arg.find('=') - 2);
    std::string candidates;
    int matches = 0;
    for (const Option& o : options) {
        // An empty name, as in "--=x", would be a prefix of every option, so it is made to match
        // none and ends as unrecognized.
        if (name.empty() || std::string_view(o.name).rfind(name, 0) != 0) continue;
        ++matches;
        candidates += std::string(" '--") + o.name + "'";
    }
    // "--sc" fits screen, scale and scaling, and all three are listed. An abbreviation that fits a
    // single option does not get here, as getopt_long accepts it.
    if (matches > 1) return "option '--" + name + "' is ambiguous; possibilities:" + candidates;
    return "unrecognized option '--" + name + "'";
}

}  // namespace

// Both spans view tables that last as long as the program, so callers may keep them.
std::span<const Option> command_line_options() { return options; }
std::span<const VariableHelp> run_contract_variables() { return variables; }

std::variant<CommandLine, ContractError> read_command_line(std::string_view program,
                                                           const std::vector<std::string>& args, const Environment& env,
                                                           bool on_terminal) {
    std::vector<option> table;
    std::string short_options = "+:";  // stop at the first non-option; report a missing argument as ':'
    for (std::size_t i = 0; i < std::size(options); ++i) {
        const Option& o = options[i];
        // An optional argument has to be joined to its option by '='. In "--terminal lines" the
        // second word is not taken as the form and is refused further down as an unexpected
        // argument.
        const int has_arg = !o.argument ? no_argument : o.argument_optional ? optional_argument : required_argument;
        // The null flag makes getopt_long return the option's value instead of storing it
        // somewhere.
        table.push_back({o.name, has_arg, nullptr, value_of(i)});
        if (o.short_name) short_options += std::string(1, o.short_name) + (o.argument ? ":" : "");
    }
    // getopt_long finds the end of the table by this all-zero entry.
    table.push_back({nullptr, 0, nullptr, 0});

    // getopt_long permutes and keeps pointers into what it is given: a copy.
    std::vector<std::string> words{std::string(program)};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not grow or change from here on.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    CommandLine line;
    std::map<std::string, std::string, std::less<>> set;
    optind = 0;  // glibc: start afresh
    // Keeps getopt_long from printing; refusal builds the message instead. These variables are
    // global to the process, so two calls of this function must not overlap.
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, argv.data(), short_options.c_str(), table.data(), nullptr);
        if (c == -1) break;
        if (c == '?' || c == ':')
            return ContractError{with_hint(program, refusal(c, optopt, words[static_cast<std::size_t>(optind - 1)]))};
        const Option* o = option_of(c);
        // Returns before the contract is read, so a bad value in the environment cannot stop the
        // help. Options before this one have been checked, later ones have not: "--scale 99
        // --help" is an error, "--help --scale 99" shows the help.
        if (o->action != Action::run) {
            line.action = o->action;
            return line;
        }
        const std::string value = optarg ? optarg : "";
        const std::string dashed = std::string("--") + o->name;
        // Refuses "--keys=" and also "--terminal=", where an argument was given but is empty. A
        // bare "--terminal" passes, since there optarg is null.
        if (o->argument && value.empty() && (optarg || !o->argument_optional))
            return ContractError{
                with_hint(program, "option '" + dashed + "' needs a " + o->argument + ", not an empty text")};
        // The values are checked here, before the contract is read, so that the message names the
        // option the user typed.
        if (std::string_view(o->name) == "scale" && !window_scale_value(value))
            return ContractError{
                with_hint(program, dashed + " must be a whole number from 1 to 16, not \"" + value + "\"")};
        if (std::string_view(o->name) == "scaling" && !scaling_value(value))
            return ContractError{
                with_hint(program, dashed + " must be \"sharp\", \"integer\" or \"nearest\", not \"" + value + "\"")};
        if (std::string_view(o->name) == "look" && !look_value(value))
            return ContractError{
                with_hint(program, dashed + " must be \"sharp\" or \"monitor\", not \"" + value + "\"")};
        if (std::string_view(o->name) == "capture-look" && !capture_look_value(value))
            return ContractError{with_hint(program, dashed + " must be \"sharp\" or \"shown\", not \"" + value + "\"")};
        if (std::string_view(o->name) == "terminal" && optarg && !terminal_form_value(value))
            return ContractError{with_hint(program, dashed + " must be \"cells\" or \"lines\", not \"" + value + "\"")};
        for (const auto& [variable, fixed] : o->sets) {
            const std::string v = fixed.empty() ? value : std::string(fixed);
            // Skips unused places in the list and empty values. A bare "--terminal" thus sets only
            // ZORBLATT_CONSOLE and leaves the form to the environment.
            if (variable.empty() || v.empty()) continue;
            // The list keeps every assignment in order while the map keeps the last: after
            // "--scale 2 --scale 3" the list has both and the contract sees 3.
            line.variables.emplace_back(variable, v);
            set[std::string(variable)] = v;
        }
    }
    // Reading stops at the first word that is no option, or after "--". Any word left over is an
    // error.
    if (optind < argc) {
        return ContractError{with_hint(
            program, "unexpected argument '" + words[static_cast<std::size_t>(optind)] + "': the programs take none")};
    }

    // A variable set by an option hides the one in the environment. The lambda refers to locals of
    // this function, so it must not be kept beyond this call.
    const Environment layered = [&](std::string_view name) -> std::optional<std::string> {
        if (auto it = set.find(name); it != set.end()) return it->second;
        return env(name);
    };
    auto contract = read_run_contract(layered, on_terminal);
    if (auto* error = std::get_if<ContractError>(&contract)) return *error;
    line.contract = std::get<RunContract>(contract);
    // Has to wait for the contract, because the kind may come from the environment or from the
    // display. Only --keys itself is refused here; the variable in the environment does not stop a
    // window run.
    if (set.count("ZORBLATT_KEYS") && line.contract.kind != RunContract::Kind::headless) {
        return ContractError{
            with_hint(program, "--keys is for a headless run, which reads a key script: add --headless")};
    }
    // A terminal run takes its keys from the terminal: a key script would be passed over.
    if (!line.contract.keys_path.empty() && line.contract.kind == RunContract::Kind::terminal) {
        // After the check above, a key script can reach this point only from the environment, so
        // the message names the variable and not the option.
        return ContractError{
            "ZORBLATT_KEYS is for a headless run, which reads a key script: unset it, or add --headless"};
    }
    return line;
}

}  // namespace console
