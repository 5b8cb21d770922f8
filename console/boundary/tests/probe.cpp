// Program code that reaches past the console, one way per PROBE_ value; the
// clean probe uses the console alone, as every program does.
#include <console>

#include <string>

#if defined(PROBE_sdl)
#include <SDL2/SDL.h>
#endif

void probe_program(console::Console& con) {
    con.print_text("hello", true);
#if defined(PROBE_sdl)
    SDL_Init(SDL_INIT_VIDEO);
#elif defined(PROBE_write)
    ::write(1, "x", 1);
#endif
#include "host_probes.inc"
    con.end_program();
}
