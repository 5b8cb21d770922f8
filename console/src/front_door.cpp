// The front door (front_door.h), and the lines a program's life writes to
// the trace: start, chain and exit, written here alone.
#include "front_door.h"

#include "core.h"

#include <utility>

namespace console {

void Core::trace_start() { trace("start " + options.program_name); }

void Core::trace_chain(std::string_view program) { trace("chain " + std::string(program)); }

void trace_exit(Console& con, int status) { core_of(con).trace("exit " + std::to_string(status)); }

// The back-end gets the program name before options.console is moved into the new Console. Limits
// and keys are set on the core before entry runs, so the program's first read already finds the
// handed-over keys. The console outlives the stop inside the returned run, so the host can still
// take its keys, snaps and failures.
ProgramRun run_program_start(Backend& backend, StartOptions options, const ProgramEntry& entry) {
    backend.start_program(options.console.program_name);
    ProgramRun run;
    run.console = std::make_unique<Console>(backend, std::move(options.console));
    Core& core = core_of(*run.console);
    core.keyboard_limit = options.keyboard_limit;
    core.keep_snaps = options.keep_snaps;
    core.keys = std::move(options.keys);
    // Drops from the back, so the keys typed first survive: with a limit of 15 and 20 keys handed
    // over, the first 15 stay.
    if (core.keyboard_limit != 0 && core.keys.size() > core.keyboard_limit) core.keys.resize(core.keyboard_limit);
    try {
        // Only a ProgramStop is caught; another exception passes to the caller and destroys the
        // console on the way.
        entry(*run.console);
    } catch (const ProgramStop& stop) {
        run.stop = stop;
    }
    return run;
}

KeyboardBuffer take_keyboard_buffer(Console& con) { return std::exchange(core_of(con).keys, {}); }

std::size_t keys_buffered(Console& con) { return core_of(con).keys.size(); }

std::vector<std::string> take_output_failures(Console& con) { return std::exchange(core_of(con).output_failures, {}); }

std::optional<std::string> write_screen_dump(Console& con, const std::string& prefix) {
    return core_of(con).write_dump(prefix);
}

std::map<std::string, Snapshot> take_snaps(Console& con) { return std::exchange(core_of(con).snaps, {}); }

std::size_t snaps_held(Console& con) { return core_of(con).snaps.size(); }

}  // namespace console
