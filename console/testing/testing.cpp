/*
 * Runs one program on a console fed by a key script and returns what a test can check afterwards.
 * The script is parsed first, and a parse error returns status 2 before a back-end or console is
 * built. A program ends by returning or by throwing ProgramStop, and both ways lead to the same
 * gathering of results.
 */
#include <console_testing>

#include "core.h"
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
    ConsoleOptions co;
    co.program_name = options.program_name;
    co.directory = options.directory;
    co.monochrome = options.monochrome;
    r.console = std::make_unique<Console>(*backend, co);
    core_of(*r.console).keep_snaps = true;
    try {
        entry(*r.console);
        r.reason = ProgramStop::Reason::ended;
    } catch (const ProgramStop& stop) {
        r.reason = stop.reason;
        r.status = stop.status;
        if (stop.reason == ProgramStop::Reason::chained) r.chained_to = stop.program;
    }
    Core& core = core_of(*r.console);
    // The exit line must be traced before the copy below, or the result's trace would lack it.
    core.trace("exit " + std::to_string(r.status));
    r.trace = core.trace_lines;
    r.snaps = std::move(core.snaps);
    r.screen = core.make_snapshot();
    r.end_ms = core.now;
    return r;
}

}  // namespace console::testing
