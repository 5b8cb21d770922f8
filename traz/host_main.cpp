/*
 * Sets memory aside, gathers environment, arguments and working folder, then hands the opened
 * services to the callback, whose result becomes the exit status. Failures before that go straight
 * to descriptor 1 and give status 2. The reserve exists before the new-handler is installed, so
 * the first failed new can unwind through catch blocks such as move_one's.
 */
#include "host_main.h"

#include "dos/host.h"

#include <standard_streams.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

extern char** environ;

namespace traz {

namespace {

const char not_enough_memory[] = "not enough memory\r\n";

// Memory kept back from the start, so that running out of it later still
// leaves room to put a parked file back and say so.
void* reserve = nullptr;

// Throws only once: a later failed new finds reserve null and ends the process without unwinding.
void out_of_memory() {
    if (reserve) {
        std::free(reserve);
        reserve = nullptr;
        throw std::bad_alloc();
    }
    // Nothing left even to unwind: say so and stop.
    (void)!::write(1, not_enough_memory, sizeof not_enough_memory - 1);
    _exit(2);
}

}  // namespace

int host_main(int argc, char** argv, const char* name,
              const std::function<int(dos::Services&, std::string_view)>& program) {
    if (!zorblatt::hold_standard_streams()) return 2;
    reserve = std::malloc(64 * 1024);
    if (!reserve) {
        (void)!::write(1, not_enough_memory, sizeof not_enough_memory - 1);
        return 2;
    }
    // Touching the block makes the system back its pages now; under overcommit, malloc alone may
    // only promise them.
    std::memset(reserve, 0, 64 * 1024);
    std::set_new_handler(out_of_memory);
    try {
        dos::HostSetup setup;
        setup.program = name;
        for (char** e = environ; e && *e; ++e) setup.environment.emplace_back(*e);
        // With argc 0 the range is empty instead of starting past its end.
        std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        std::string error;
        if (char* cwd = getcwd(nullptr, 0)) {
            setup.working_directory = cwd;
            std::free(cwd);
        } else {
            error = std::string("Current folder cannot be read: ") + std::strerror(errno);
        }
        std::optional<dos::Services> services;
        // Skipped after a getcwd failure, which keeps that error text.
        if (error.empty()) services = dos::open_host(setup, error);
        if (!services) {
            std::string text = error + "\r\n";
            (void)!::write(1, text.data(), text.size());
            return 2;
        }
        return program(*services, dos::command_tail(arguments));
    } catch (const std::bad_alloc&) {
        (void)!::write(1, not_enough_memory, sizeof not_enough_memory - 1);
        return 2;
    }
}

}  // namespace traz
