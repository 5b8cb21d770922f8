// The front door from the host and the test harness to the machine behind
// a console: what a console starts with beyond what its program sees, the
// start of a program itself, and what the host takes from the machine when
// the program stops. Never for programs.
#pragma once

#include <console>
#include <console_backend>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace console {

// The keyboard buffer: key texts in the order they were typed, the next
// one to be read first.
using KeyboardBuffer = std::deque<std::string>;

// A console as the host starts it.
struct StartOptions {
    ConsoleOptions console;
    std::size_t keyboard_limit = 0;  // keys the buffer holds; 0: no limit
    bool keep_snaps = false;         // holds each snap for inspection (the harness); a run only writes them
    KeyboardBuffer keys;             // the buffer the program before left, handed over whole
};

// A program that has stopped, and the console it left.
struct ProgramRun {
    std::unique_ptr<Console> console;
    ProgramStop stop;  // ended (status 0) when its entry returned
};

// Starts a program as a fresh process finds the PC: tells the back-end,
// makes the console ("start NAME" in its trace) and runs entry until it
// stops. The collection's executable and the test harness start every
// program here.
ProgramRun run_program_start(Backend& backend, StartOptions options, const ProgramEntry& entry);

// The keyboard buffer, taken whole: the console's is empty after.
KeyboardBuffer take_keyboard_buffer(Console& con);
std::size_t keys_buffered(Console& con);

// What the console's outputs (trace, snaps) could not write, and why, each
// taken once.
std::vector<std::string> take_output_failures(Console& con);

// Writes PREFIX.txt and PREFIX.png; on failure, which one and why.
std::optional<std::string> write_screen_dump(Console& con, const std::string& prefix);

// The snaps held with keep_snaps, taken; how many are held.
std::map<std::string, Snapshot> take_snaps(Console& con);
std::size_t snaps_held(Console& con);

// The trace's last line: "exit STATUS".
void trace_exit(Console& con, int status);

}  // namespace console
