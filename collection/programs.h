// The collection's program table: every console program and stand-in, by
// the name it is started with.
#pragma once

#include <console_host>

#include <span>

std::span<const console::Program> collection_programs();
