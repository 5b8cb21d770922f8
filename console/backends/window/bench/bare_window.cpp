// The yardstick for the window's idle cost: a bare SDL2 window that only
// waits for events, drawn the way the window back-end draws (a window
// surface, no GL). Closes on its window's close or after the given seconds.
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 704, 528, 0);
    if (!w) return 1;
    SDL_FillRect(SDL_GetWindowSurface(w), nullptr, 0);
    SDL_UpdateWindowSurface(w);
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds) * 1000;
    SDL_Event e;
    while (SDL_GetTicks64() < end) {
        if (SDL_WaitEventTimeout(&e, 100) && e.type == SDL_QUIT) break;
    }
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
