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
#elif defined(PROBE_getenv)
    con.print_text(std::getenv("HOME"));
#elif defined(PROBE_exit)
    std::exit(3);
#elif defined(PROBE_system)
    std::system("true");
#elif defined(PROBE_fopen)
    std::fclose(std::fopen("main.pac", "rb"));
#elif defined(PROBE_ifstream)
    std::ifstream in("main.pac");
#endif
    con.end_program();
}
