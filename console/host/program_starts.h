// Running the collection's programs one after another on one back-end.
#pragma once

#include "backend_choice.h"
#include "run_contract.h"

#include <console_host>

#include <span>

namespace console {

// Runs `first`, and every program of the table that it and the ones after
// it start, on the back-end, each on a console as a fresh process finds
// it. Ends when a program ends, when the contract says to stop at a
// start, or with a start of a name outside the table (by exec). Returns
// the exit status.
int run_programs(std::span<const Program> programs, const Program& first, const RunContract& contract,
                 HostBackend& host);

}  // namespace console
