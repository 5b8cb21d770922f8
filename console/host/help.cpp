#include "help.h"

#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <vector>

#ifndef ZORBLATT_VERSION
// Used when the build passes no version.
#define ZORBLATT_VERSION "0"
#endif

namespace console {

namespace {

// One less than 80, so a full line does not wrap on a terminal of that width.
constexpr std::size_t line_width = 79;

constexpr std::string_view precedence =
    "Each option stands for the variable in brackets and wins over it; options and variables win over the "
    "settings file.";

constexpr std::string_view files[][2] = {
    {"$XDG_CONFIG_HOME/zorblatt/settings.ini",
     "the window's scale, full screen, scaling, look, mute and volume, kept when they are changed in the window "
     "(~/.config/zorblatt/settings.ini without XDG_CONFIG_HOME)"},
    {"$XDG_DATA_HOME/zorblatt/disk",
     "an installed collection runs here: its disk is copied here on the first start, and the files a newer "
     "version brings on later starts, main.pac keeping its state (~/.local/share/zorblatt/disk without "
     "XDG_DATA_HOME). A collection run from its build folder reads the current folder"},
    {"$XDG_PICTURES_DIR/zorblatt",
     "screenshots (Ctrl+F5, Alt+F5) and recordings (Ctrl+F7) of the window (~/Pictures/zorblatt, else "
     "captures/ in the current folder)"},
};

// The terminal's own key, Ctrl-], and what follows it.
constexpr std::string_view terminal_keys[][2] = {
    {"Ctrl-] NAME Enter",
     "type the PC key of that key-script name (Alt-F4, Ctrl-Home, Alt-130): the keys a terminal "
     "cannot send"},
    {"Ctrl-] q", "leave the program at once"},
    {"Ctrl-] z", "graphics modes scaled to fit the terminal, or at their smallest"},
    {"Ctrl-] Up, Down", "scroll a screen taller than the terminal (a mark in its corner says rows are out of sight)"},
    {"Ctrl-] Ctrl-]", "type Ctrl-] itself"},
    {"Ctrl-] Esc", "close the prompt"},
};

constexpr std::string_view after_kill =
    "A program ended by SIGKILL cannot put the terminal back: it is left with raw keys, the alternate screen and "
    "the cursor hidden. Type reset and Enter (unseen) to restore it.";

constexpr std::string_view exit_statuses[][2] = {
    {"0",
     "the program ended, or a headless run came to the end of its key script (or the line mode to the end of "
     "the keys it read from a pipe)"},
    {"2",
     "a bad option or variable, a key script that does not read, no display and no terminal, or a dump, "
     "trace or line mode's lines that cannot be written"},
    {"127", "a program to be started is nowhere to be found"},
};

// Words of text in lines of at most `width` characters, each after `indent`
// blanks but the first, which goes on from `first` characters already there.
std::string wrap(std::string_view text, std::size_t indent, std::size_t first) {
    std::string out;
    std::size_t column = first;
    bool line_start = true;
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = 0;;) {
        while (at < text.size() && blank(text[at])) ++at;
        if (at == text.size()) break;
        const std::size_t from = at;
        while (at < text.size() && !blank(text[at])) ++at;
        const std::string_view word = text.substr(from, at - from);
        if (!line_start && column + 1 + word.size() > line_width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            line_start = true;
        }
        if (!line_start) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        line_start = false;
    }
    return out;
}

// An entry of a list: the term, then its text from column `text_column`
// (on the next line when the term is longer).
std::string entry(std::string_view term, std::string_view text, std::size_t text_column = 24) {
    std::string out = "  " + std::string(term);
    // Leaves at least one blank between term and text. With text at column 24, a term of 21
    // characters makes 23 with the indent and just fits; one of 22 sends the text to the next
    // line.
    if (out.size() + 1 > text_column) {
        out += "\n" + std::string(text_column, ' ');
    } else {
        out += std::string(text_column - out.size(), ' ');
    }
    // The text starts at text_column in both cases, so wrap gets it both as the indent and as the
    // column already reached.
    return out + wrap(text, text_column, text_column) + "\n";
}

// The lines of a program's keys: "KEYS<tab>WHAT".
std::vector<std::pair<std::string, std::string>> keys_of(const Program& p) {
    std::vector<std::pair<std::string, std::string>> keys;
    const std::string_view text = p.keys;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        keys.emplace_back(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
    }
    return keys;
}

std::string option_term(const Option& o) {
    std::string term = o.short_name ? std::string("-") + o.short_name + ", " : std::string("    ");
    term += std::string("--") + o.name;
    if (o.argument) term += o.argument_optional ? "[=" + std::string(o.argument) + "]" : std::string(" ") + o.argument;
    return term;
}

// The variables an option stands for, as "[NAME]" or "[NAME=VALUE ...]".
std::string option_variables(const Option& o) {
    std::string out;
    for (const auto& [variable, value] : o.sets) {
        if (variable.empty()) continue;
        out += (out.empty() ? "" : " ") + std::string(variable) + (value.empty() ? "" : "=" + std::string(value));
    }
    return out.empty() ? out : "[" + out + "]";
}

std::string program_names(std::span<const Program> programs) {
    std::string names;
    for (const Program& p : programs) names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
}

// Text for the man format: backslashes escaped, the dashes of options as
// minus signs (a hyphen inside a word stays one), no line that starts with a
// control character.
std::string roff(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool option_dash = c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '-' ||
                                              text[i - 1] == '(' || (i + 1 < text.size() && text[i + 1] == '-'));
        if (c == '\\')
            out += "\\e";
        else if (option_dash)
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

// An option's name for the man format: every dash a minus sign.
std::string roff_option(std::string_view name) {
    std::string out = "\\-\\-";
    // "list-programs" becomes "\-\-list\-programs". roff would leave the inner dash as a hyphen,
    // which does not match the option as typed.
    for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

}  // namespace

std::string_view collection_version() { return ZORBLATT_VERSION; }

std::string help_text(const Program& program, std::span<const Program> programs) {
    const std::string name(program.name);
    std::string out = "Usage: " + name + " [OPTION]...\n";
    out += wrap(program.description, 0, 0) + "\n";
    if (const auto keys = keys_of(program); !keys.empty()) {
        out += "\nKeys:\n";
        for (const auto& [k, what] : keys) out += entry(k, what, 26);
    }
    out += "\nOptions:\n";
    for (const Option& o : command_line_options()) {
        const std::string vars = option_variables(o);
        out += entry(option_term(o), std::string(o.text) + (vars.empty() ? "" : " " + vars));
    }
    out += "\n" + wrap(precedence, 0, 0) + "\n";
    out += "\nEnvironment:\n";
    for (const VariableHelp& v : run_contract_variables()) out += entry(v.name, v.text);
    out += "\nIn a terminal (--terminal), Ctrl-] opens a prompt on the last row:\n";
    for (const auto& k : terminal_keys) out += entry(k[0], k[1]);
    out += wrap(after_kill, 0, 0) + "\n";
    out += "\nFiles:\n";
    for (const auto& f : files) out += entry(f[0], f[1]);
    out += "\nExit status:\n";
    for (const auto& s : exit_statuses) out += entry(s[0], s[1], 8);
    out += "\n" +
           wrap("The programs of the collection, started by these names (links to one executable): " +
                    program_names(programs) + ". The manual page is zorblatt(6).",
                0, 0) +
           "\n";
    return out;
}

std::string version_text(const Program& program) {
    return std::string(program.name) + " (ZORBLATT collection) " + std::string(collection_version()) + "\n";
}

std::string manual_page(std::span<const Program> programs, std::span<const std::string_view> user_programs) {
    std::string names;
    for (std::string_view n : user_programs) names += (names.empty() ? "" : ", ") + std::string(n);
    std::string out = ".TH ZORBLATT 6 \"\" \"ZORBLATT " + roff(collection_version()) + "\" \"Games\"\n.nh\n";
    out += ".SH NAME\n" + names + " \\- humorous PC programs of the CGA era\n";
    out += ".SH SYNOPSIS\n";
    for (std::string_view n : user_programs) out += ".B " + std::string(n) + "\n[\\fIOPTION\\fR]...\n.br\n";
    out +=
        ".SH DESCRIPTION\n"
        "A collection of humorous programs for the PC with a CGA display, running again in a window that "
        "looks, sounds and types like the PC they were made for, in a terminal, or headless from a key script. "
        "The programs are one executable, started by the name of the program to run; they start each other "
        "by name, and take no arguments: the options below are the run's own.\n";
    for (const Program& p : programs) {
        out += ".SS " + std::string(p.name) + "\n" + roff(p.description) + "\n";
        for (const auto& [k, what] : keys_of(p)) out += ".TP\n.B " + roff(k) + "\n" + roff(what) + "\n";
    }
    out += ".SH OPTIONS\n";
    for (const Option& o : command_line_options()) {
        out += ".TP\n";
        if (o.short_name)
            out += ".BR \\-" + std::string(1, o.short_name) + " \", \" " + roff_option(o.name);
        else if (o.argument && o.argument_optional)
            out += ".BI " + roff_option(o.name) + " \"[=\" " + o.argument + " ]";
        else if (o.argument)
            out += ".BI " + roff_option(o.name) + " \" " + o.argument + "\"";
        else
            out += ".B " + roff_option(o.name);
        const std::string vars = option_variables(o);
        out += "\n" + roff(std::string(o.text) + (vars.empty() ? "" : " " + vars)) + "\n";
    }
    out += ".PP\n" + roff(precedence) + "\n";
    out += ".SH ENVIRONMENT\n";
    for (const VariableHelp& v : run_contract_variables())
        out += ".TP\n.B " + roff(v.name) + "\n" + roff(v.text) + "\n";
    out += ".SH TERMINAL\nIn a terminal (\\-\\-terminal), Ctrl\\-] opens a prompt on the last row:\n";
    for (const auto& k : terminal_keys) out += ".TP\n.B " + roff(k[0]) + "\n" + roff(k[1]) + "\n";
    out += ".PP\n" + roff(after_kill) + "\n";
    out += ".SH FILES\n";
    for (const auto& f : files) out += ".TP\n.I " + roff(f[0]) + "\n" + roff(f[1]) + "\n";
    out += ".SH EXIT STATUS\n";
    for (const auto& s : exit_statuses) out += ".TP\n.B " + roff(s[0]) + "\n" + roff(s[1]) + "\n";
    out +=
        ".SH SEE ALSO\n"
        ".BR traz ,\n"
        "the collection's file mover, with a command line of its own: started without arguments it shows "
        "its usage.\n";
    return out;
}

}  // namespace console
