/*
 * Runs one program to its end on a headless back-end fed by a key script and gathers the outcome
 * into a RunResult. The script is parsed first, and one with an error gives status 2 without
 * starting the program. Otherwise the finished console supplies the trace, snaps, screen and end
 * time.
 */
#include <console_testing>

#include "front_door.h"
#include "headless_backend.h"
#include "keyscript.h"

namespace console::testing {

RunResult run_program(const ProgramEntry& entry, const RunOptions& options) {
    RunResult r;
    ParsedScript parsed = parse_key_script(options.keys);
    if (parsed.error) {
        r.status = 2;
        return r;
    }
    auto backend = std::make_shared<HeadlessBackend>(std::move(parsed.items), options.keys.size());
    r.backend = backend;
    StartOptions start;
    start.console.program_name = options.program_name;
    start.console.directory = options.directory;
    start.console.monochrome = options.monochrome;
    start.keep_snaps = true;
    ProgramRun run = run_program_start(*backend, std::move(start), entry);
    r.console = std::move(run.console);
    r.reason = run.stop.reason;
    r.status = run.stop.status;
    if (run.stop.reason == ProgramStop::Reason::chained) r.chained_to = run.stop.program;
    // Goes before the trace is copied, so that the exit is the copy's last entry.
    trace_exit(*r.console, r.status);
    r.trace = r.console->trace();
    r.snaps = take_snaps(*r.console);
    r.screen = r.console->snapshot();
    r.end_ms = r.console->now_ms();
    return r;
}

}  // namespace console::testing
