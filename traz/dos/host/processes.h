// The process: interrupts held off, the environment block, and starting
// another program.
#pragma once

#include "files.h"

#include <signal.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace dos::host {

// The interrupts that hold_interrupts holds off.
constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t held_count = std::size(held_signals);
sigset_t held_set();

// True while an interrupt waits to be taken.
bool interrupt_pending();

struct Processes {
    const HostSetup& setup;
    int hold_depth = 0;
    sigset_t mask_before_hold{};
};

void hold(Processes& processes, bool on);

// A variable of the environment block; PATH as DOS paths.
std::optional<std::string> environment(Files& files, const HostSetup& setup, std::string_view name);

bool can_run(Files& files, const std::string& path);

ProgramEnd run_program(Processes& processes, Files& files, const std::string& program, const std::string& tail);

}  // namespace dos::host
