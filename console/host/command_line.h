// The command line of every console program, in the GNU form. The programs
// take no arguments, so it holds options only, and each option stands for a
// variable of the run contract, which it wins over.
#pragma once

#include "run_contract.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace console {

struct CommandLine {
    enum class Action { run, help, version, list_programs };
    Action action = Action::run;
    RunContract contract;  // what the run is to be (Action::run)
    // The options given, as the variables they stand for, in their order:
    // set in the environment, they make a program started by exec run the
    // same way.
    std::vector<std::pair<std::string, std::string>> variables;
};

// An option: what it does and what --help and the manual page say of it.
struct Option {
    const char* name;      // without the dashes
    char short_name;       // 0 for none
    const char* argument;  // the argument's name; nullptr when it takes none
    CommandLine::Action action;
    // The variables it stands for and their values; a variable without a
    // value is set to the option's argument (when it is given).
    std::array<std::pair<std::string_view, std::string_view>, 2> sets;
    std::string_view text;
    bool argument_optional = false;  // --name alone, or --name=ARGUMENT
};

// A variable of the run contract, as --help and the manual page show it.
struct VariableHelp {
    std::string_view name;
    std::string_view text;
};

std::span<const Option> command_line_options();
std::span<const VariableHelp> run_contract_variables();

// Reads the options (argv without its first item) of the program `program`
// over the environment. A bad option or value is an error whose message
// ends with a pointer to --help. Uses getopt_long, so it is not for two
// threads at once.
std::variant<CommandLine, ContractError> read_command_line(std::string_view program,
                                                           const std::vector<std::string>& options,
                                                           const Environment& env, bool on_terminal = false);

}  // namespace console
