#include "program_starts.h"

#include "front_door.h"
#include "headless_backend.h"
#include "outside_start.h"
#include "user_disk.h"

#include <quoted_text.h>

#include <algorithm>
#include <cstdio>
#include <optional>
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
    std::error_code ec;  // the folder was there at the start (host_main); "." if it went since
    if (auto here = std::filesystem::current_path(ec); !ec) o.directory = here;
    o.monochrome = contract.monochrome;
    o.trace_file = contract.trace_file;
    o.screen_prefix = contract.screen_prefix;
    if (!contract.user_disk.empty()) {
        o.write_guard = [user = contract.user_disk]() -> std::shared_ptr<void> {
            return std::make_shared<DiskLock>(user, false);
        };
    }
    return o;
}

// What the run's outputs so far could not take, each said once.
using Failures = std::vector<std::string>;

void note(Failures& failures, std::optional<std::string> failure) {
    if (failure && std::find(failures.begin(), failures.end(), *failure) == failures.end())
        failures.push_back(std::move(*failure));
}

void collect(Console& con, Failures& failures) {
    for (std::string& f : take_output_failures(con)) note(failures, std::move(f));
}

// The end of the run: the dump, the trace's last line, the back-end closed.
// An output that could not be written is said on standard error, and a run
// that would have ended with status 0 ends with 2, so that a scripted run
// never passes by accident.
int finish(const Program& program, Console& con, const RunContract& contract, HostBackend& host, int status,
           Failures& failures) {
    collect(con, failures);
    if (contract.screen_prefix) note(failures, write_screen_dump(con, *contract.screen_prefix));
    note(failures, host.backend->write_outputs(con.now_ms()));
    auto settle = [&] {
        collect(con, failures);
        if (!failures.empty() && status == 0) status = 2;
    };
    settle();
    trace_exit(con, status);
    settle();
    for (const std::string& f : failures)
        std::fprintf(stderr, "%s: %s\n", std::string(program.name).c_str(), zorblatt::message_text(f).c_str());
    host.backend->finish(con.now_ms());
    return status;
}

// A start of a program outside the table: exec, or status 127 when it is
// nowhere to be found or cannot start.
int start_outside(const Program& running, const std::string& name, const RunContract& contract, HostBackend& host,
                  Console& con, Failures& failures) {
    const std::filesystem::path file = find_outside_program(name, contract.path);
    if (file.empty()) {
        std::fprintf(stderr, "%s: cannot start \"%s\": no such program beside %s or on PATH\n",
                     std::string(running.name).c_str(), name.c_str(), std::string(running.name).c_str());
        return finish(running, con, contract, host, 127, failures);
    }
    // Another program of this executable goes on with what the back-end
    // keeps (a recording); for any other, a recording ends here. The program
    // after the exec could not tell that an output failed: the run ends here
    // and says so.
    collect(con, failures);
    if (same_executable(file)) host.backend->hand_over_outputs(con.now_ms());
    note(failures, host.backend->write_outputs(con.now_ms()));
    if (!failures.empty()) {
        std::fprintf(stderr, "%s: not starting \"%s\", since an output of the run could not be written\n",
                     std::string(running.name).c_str(), name.c_str());
        return finish(running, con, contract, host, 2, failures);
    }
    hand_over_for_exec(host, keys_buffered(con));
    host.backend->finish(con.now_ms());
    host.backend.reset();
    const std::string reason = exec_program(file, name);
    finish_handed_over_recording(contract);
    std::fprintf(stderr, "%s: cannot start \"%s\": %s\n", std::string(running.name).c_str(), file.c_str(),
                 reason.c_str());
    trace_exit(con, 127);
    return 127;
}

}  // namespace

int run_programs(std::span<const Program> programs, const Program& first, const RunContract& contract,
                 HostBackend& host) {
    const Program* program = &first;
    KeyboardBuffer keys;  // the keyboard buffer, which outlives a program as the BIOS's did
    Failures failures;
    for (;;) {
        StartOptions start;
        start.console = options_for(*program, contract);
        if (!host.headless) start.keyboard_limit = window_keyboard_limit;
        start.keys = std::move(keys);
        ProgramRun run = run_program_start(*host.backend, std::move(start), program->entry);
        Console& con = *run.console;
        const ProgramStop& outcome = run.stop;
        if (outcome.reason != ProgramStop::Reason::chained)
            return finish(*program, con, contract, host, outcome.status, failures);
        if (contract.chain_stop) return finish(*program, con, contract, host, 0, failures);
        const Program* next = contract.exec_starts ? nullptr : find_program(programs, outcome.program);
        if (!next) return start_outside(*program, outcome.program, contract, host, con, failures);
        collect(con, failures);
        keys = take_keyboard_buffer(con);
        program = next;
    }
}

}  // namespace console
