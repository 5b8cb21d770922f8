// The process: which program it was started as, the run contract, the
// back-end, and the programs run on it.
#include <console_host>

#include "backend_choice.h"
#include "program_starts.h"
#include "run_contract.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace console {

namespace {

bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The file name of argv[0], without its folder.
std::string invoked_name(int argc, char** argv) {
    if (argc < 1 || !argv[0]) return {};
    const std::string arg0 = argv[0];
    const auto slash = arg0.rfind('/');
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
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.message.c_str());
    if (error.no_display) {
        std::fprintf(stderr,
                     "  Run it where there is a display, in a terminal, or headless with a key script:\n"
                     "    ZORBLATT_CONSOLE=headless ZORBLATT_KEYS=keys.txt ZORBLATT_SCREEN=/tmp/screen %s\n",
                     name.c_str());
    }
    return error.status;
}

}  // namespace

const Program* find_program(std::span<const Program> programs, std::string_view name) {
    for (const Program& p : programs) {
        if (iequal(p.name, name)) return &p;
    }
    return nullptr;
}

int host_main(std::span<const Program> programs, int argc, char** argv) {
    const std::string invoked = invoked_name(argc, argv);
    const Program* first = find_program(programs, invoked);
    if (!first) return unknown_program(programs, invoked);
    const std::string name(first->name);

    auto contract = read_run_contract(process_environment(), ::isatty(0) == 1 && ::isatty(1) == 1);
    if (auto* error = std::get_if<ContractError>(&contract)) return contract_error(name, *error);
    const RunContract& run = std::get<RunContract>(contract);

    auto backend = make_backend(run, name);
    if (auto* error = std::get_if<ContractError>(&backend)) return contract_error(name, *error);
    return run_programs(programs, *first, run, std::get<HostBackend>(backend));
}

}  // namespace console
