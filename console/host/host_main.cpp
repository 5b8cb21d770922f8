// The process: which program it was started as, the run contract, the
// back-end, and the programs run on it.
#include <console_host>

#include "backend_choice.h"
#include "command_line.h"
#include "help.h"
#include "output_file.h"
#include "program_starts.h"
#include "run_contract.h"
#include "user_disk.h"

#include <quoted_text.h>
#include <standard_streams.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace console {

namespace {

// Takes a start from argv to an exit status. The file name in argv[0] picks a program from the
// table, the command line becomes an action and a contract, and then either a text is printed or a
// back-end is made and run_programs takes over. A step that can fail gives back its value or a
// ContractError, and the first error ends the start with a message on standard error. Texts are
// answered before the environment is changed or a back-end exists.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The file name of argv[0], without its folder.
std::string invoked_name(int argc, char** argv) {
    // A start by exec can pass no arguments at all, or a null first one; unknown_program shows the
    // empty name as "(no name)".
    if (argc < 1 || !argv[0]) return {};
    const std::string arg0 = argv[0];
    const auto slash = arg0.rfind('/');
    // "/usr/games/foo" gives "foo", and so does a bare "foo".
    return slash == std::string::npos ? arg0 : arg0.substr(slash + 1);
}

int unknown_program(std::span<const Program> programs, const std::string& invoked) {
    std::string names;
    for (const Program& p : programs) names += (names.empty() ? "" : ", ") + std::string(p.name);
    std::fprintf(stderr, "%s: not a program of this collection; start it by one of the names %s\n",
                 invoked.empty() ? "(no name)" : invoked.c_str(), names.c_str());
    return 2;
}

int contract_error(const std::string& name, const ContractError& error) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), zorblatt::message_text(error.message).c_str());
    if (error.no_display) {
        std::fprintf(stderr,
                     "  Run it where there is a display, in a terminal, or headless with a key script:\n"
                     "    %s --headless --keys keys.txt --screen /tmp/screen\n"
                     "  or with its screen's text as lines, to a pipe or a file:\n"
                     "    %s --terminal=lines\n",
                     name.c_str(), name.c_str());
    }
    return error.status;
}

// Prints an answer to --help, --version or --list-programs.
int answer(const std::string& name, const std::string& text) {
    std::fputs(text.c_str(), stdout);
    // Standard output is buffered, so a full disk or a closed pipe may show only at the flush;
    // without it the status could be 0 for a text that was lost.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write to standard output\n", name.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

// The result points into the table, so the table must outlive it. The case of letters is ignored
// and the first match wins; null means that the name is not in the table.
const Program* find_program(std::span<const Program> programs, std::string_view name) {
    for (const Program& p : programs) {
        if (iequal(p.name, name)) return &p;
    }
    return nullptr;
}

int host_main(std::span<const Program> programs, int argc, char** argv, std::span<const UserState> user_state) {
    if (!zorblatt::hold_standard_streams()) return 2;
    const std::string invoked = invoked_name(argc, argv);
    const Program* first = find_program(programs, invoked);
    const std::string name = first ? std::string(first->name) : invoked;

    const std::vector<std::string> options(argv + std::min(argc, 1), argv + argc);
    auto line = read_command_line(name, options, process_environment(), ::isatty(0) == 1 && ::isatty(1) == 1);
    if (auto* error = std::get_if<ContractError>(&line))
        return first ? contract_error(name, *error) : unknown_program(programs, invoked);
    const CommandLine& asked = std::get<CommandLine>(line);
    if (asked.action == CommandLine::Action::list_programs) {
        std::string names;
        for (const Program& p : programs) names += std::string(p.name) + "\n";
        return answer(name, names);
    }
    if (!first) return unknown_program(programs, invoked);
    if (asked.action == CommandLine::Action::help) return answer(name, help_text(*first, programs));
    if (asked.action == CommandLine::Action::version) return answer(name, version_text(*first));

    set_sweep_report(
        [name](const std::string& problem) { std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str()); });
    // The options as their variables, for the programs a start by exec runs.
    for (const auto& [variable, value] : asked.variables) ::setenv(variable.c_str(), value.c_str(), 1);
    RunContract run = asked.contract;
    if (auto error = run_from_user_disk(run, user_state)) return contract_error(name, *error);
    // The programs read and write their files in the current folder.
    std::error_code gone;
    (void)std::filesystem::current_path(gone);
    if (gone)
        return contract_error(
            name, {"cannot use the current folder: " + gone.message() + "; start it from a folder that exists"});

    auto backend = make_backend(run, name);
    if (auto* error = std::get_if<ContractError>(&backend)) return contract_error(name, *error);
    return run_programs(programs, *first, run, std::get<HostBackend>(backend));
}

}  // namespace console
