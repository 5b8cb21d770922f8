// The back-end a run contract asks for.
#pragma once

#include "run_contract.h"

#include <console_backend>

#include <memory>
#include <string_view>
#include <variant>

namespace console {

class HeadlessBackend;

struct HostBackend {
    std::unique_ptr<Backend> backend;
    HeadlessBackend* headless = nullptr;  // the same back-end, when it is the headless one
};

// Makes the back-end the contract names: headless with the key script (from
// the place an exec start left it at), the window, the terminal (its cells or
// its lines) or the page, wrapped in a recording when one is asked for. The
// error says why there is none.
std::variant<HostBackend, ContractError> make_backend(const RunContract& contract, std::string_view program_name);

// Before an exec start: leaves in the environment where the key script goes
// on (given the keys still in the keyboard buffer) and where the window
// stands, for the next program to take up.
void hand_over_for_exec(const HostBackend& host, std::size_t keys_buffered);

// After an exec that failed: the recording handed over for it, finished here.
void finish_handed_over_recording(const RunContract& contract);

}  // namespace console
