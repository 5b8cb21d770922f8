// The program boundary. Forced into every source of a program library
// (never into the console, its back-ends or the host layer): a program
// talks to the machine only through the console interface, so the host's
// own ways to the screen, the environment, the process and files are
// poisoned here, and a program that reaches for one does not compile.
#pragma once

// The headers that declare the poisoned names come first, so that their own
// declarations stay valid; a use in program code after this is an error.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

// The host's window, sound and keyboard library.
#pragma GCC poison SDL_Init SDL_InitSubSystem SDL_CreateWindow SDL_PollEvent SDL_OpenAudioDevice
// The environment: the run contract is the host layer's.
#pragma GCC poison getenv secure_getenv setenv putenv unsetenv environ
// The process: a program ends through the console (end_program, chain_program).
#pragma GCC poison exit _exit _Exit quick_exit atexit at_quick_exit system popen fork vfork
#pragma GCC poison execl execlp execle execv execvp execvpe fexecve
// Files: a program opens its files through the console (open_file).
#pragma GCC poison fopen freopen fdopen tmpfile ifstream ofstream fstream filebuf
