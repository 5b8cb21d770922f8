// The collection's program table: every console program and stand-in, by
// the name it is started with, and the bytes of the disk that hold the
// user's state.
#pragma once

#include <console_host>

#include <span>

std::span<const console::Program> collection_programs();
std::span<const console::UserState> collection_user_state();
