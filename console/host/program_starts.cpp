#include "program_starts.h"

#include "core.h"
#include "headless_backend.h"
#include "outside_start.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace console {

namespace {

// The BIOS keyboard buffer of the window: 15 keys.
constexpr std::size_t window_keyboard_limit = 15;

ConsoleOptions options_for(const Program& program, const RunContract& contract) {
    ConsoleOptions o;
    o.program_name = std::string(program.name);
    o.directory = std::filesystem::current_path();
    o.monochrome = contract.monochrome;
    o.trace_file = contract.trace_file;
    o.screen_prefix = contract.screen_prefix;
    return o;
}

ProgramStop run_entry(const Program& program, Console& con) {
    try {
        program.entry(con);
    } catch (const ProgramStop& stop) {
        return stop;
    }
    return ProgramStop{};
}

// What the run's outputs so far could not take, each said once.
using Failures = std::vector<std::string>;

void collect(Core& core, Failures& failures) {
    for (std::string& f : core.output_failures) {
        if (std::find(failures.begin(), failures.end(), f) == failures.end()) failures.push_back(std::move(f));
    }
    core.output_failures.clear();
}

// The end of the run: the dump, the trace's last line, the back-end closed.
// An output that could not be written is said on standard error, and a run
// that would have ended with status 0 ends with 2, so that a scripted run
// never passes by accident.
int finish(Core& core, const RunContract& contract, HostBackend& host, int status, Failures& failures) {
    if (contract.screen_prefix) {
        if (auto failure = core.write_dump(*contract.screen_prefix)) core.output_failures.push_back(*failure);
    }
    if (auto failure = host.backend->write_outputs(core.now)) core.output_failures.push_back(*failure);
    auto settle = [&] {
        collect(core, failures);
        if (!failures.empty() && status == 0) status = 2;
    };
    settle();
    core.trace("exit " + std::to_string(status));
    settle();
    for (const std::string& f : failures) std::fprintf(stderr, "%s: %s\n", core.options.program_name.c_str(), f.c_str());
    host.backend->finish(core.now);
    return status;
}

// A start of a program outside the table: exec, or status 127 when it is
// nowhere to be found or cannot start.
int start_outside(const Program& running, const std::string& name, const RunContract& contract, HostBackend& host,
                  Core& core, Failures& failures) {
    const std::filesystem::path file = find_outside_program(name, contract.path);
    if (file.empty()) {
        std::fprintf(stderr, "%s: cannot start \"%s\": no such program beside %s or on PATH\n",
                     std::string(running.name).c_str(), name.c_str(), std::string(running.name).c_str());
        return finish(core, contract, host, 127, failures);
    }
    // The program after the exec could not tell that an output failed: the
    // run ends here and says so. (A recording ends with this program.)
    if (auto failure = host.backend->write_outputs(core.now)) core.output_failures.push_back(*failure);
    collect(core, failures);
    if (!failures.empty()) {
        std::fprintf(stderr, "%s: not starting \"%s\", since an output of the run could not be written\n",
                     std::string(running.name).c_str(), name.c_str());
        return finish(core, contract, host, 2, failures);
    }
    hand_over_for_exec(host, core.keys.size());
    host.backend->finish(core.now);
    host.backend.reset();
    const std::string reason = exec_program(file, name);
    std::fprintf(stderr, "%s: cannot start \"%s\": %s\n", std::string(running.name).c_str(), file.c_str(),
                 reason.c_str());
    core.trace("exit 127");
    return 127;
}

}  // namespace

int run_programs(std::span<const Program> programs, const Program& first, const RunContract& contract,
                 HostBackend& host) {
    const Program* program = &first;
    std::deque<std::string> keys;  // the keyboard buffer, which outlives a program as the BIOS's did
    Failures failures;
    for (;;) {
        host.backend->start_program(program->name);
        Console con(*host.backend, options_for(*program, contract));
        Core& core = core_of(con);
        if (!host.headless) core.keyboard_limit = window_keyboard_limit;
        for (auto& k : keys) core.key(std::move(k));

        const ProgramStop outcome = run_entry(*program, con);
        if (outcome.reason != ProgramStop::Reason::chained) return finish(core, contract, host, outcome.status, failures);
        if (contract.chain_stop) return finish(core, contract, host, 0, failures);
        const Program* next = contract.exec_starts ? nullptr : find_program(programs, outcome.program);
        if (!next) return start_outside(*program, outcome.program, contract, host, core, failures);
        collect(core, failures);
        keys = std::move(core.keys);
        program = next;
    }
}

}  // namespace console
