// The yardstick for the window's idle cost: a bare SDL2 window that only
// waits for events, drawn the way the window back-end draws (a window
// surface, no GL), with a silent sound stream like the window's when asked.
// Closes on its window's close or after the given seconds.
//   bare_window [SECONDS] [sound]
#include <SDL.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    if (argc > 2 && std::strcmp(argv[2], "sound") == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = [](void*, Uint8* stream, int len) { std::memset(stream, 0, static_cast<std::size_t>(len)); };
        const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (dev != 0) SDL_PauseAudioDevice(dev, 0);
    }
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
