// The program boundary. Forced into every source of a program library
// (never into the console, its back-ends or the host layer): a program
// talks to the machine only through the console interface, so the host's
// own ways to the screen, the clock, the environment, the process, files
// and threads are poisoned here (common/host_calls.h), and so is the window's
// library: a program that reaches for one does not compile.
#pragma once

// The console's own header uses some of the poisoned names (a program's
// folder is a path); it comes first, and a program's use of them after
// this is an error.
#include <console>

#include "host_calls.h"

// The host's window, sound and keyboard library.
#pragma GCC poison SDL_Init SDL_InitSubSystem SDL_CreateWindow SDL_PollEvent SDL_OpenAudioDevice
// Output to a file descriptor (standard output is the terminal back-end's).
#pragma GCC poison write
