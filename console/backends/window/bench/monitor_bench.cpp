// The monitor look's frame: the frame uploaded and drawn through the shader
// into a window of 704x528, 1408x1056 and 2816x2112 (scales 1, 2 and 4), in
// the 320- and 640-pixel modes, waited for to the end (glFinish); and with
// the swap that puts it on screen. Needs a display with OpenGL: under Xvfb
// with Mesa's llvmpipe,
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -s "-screen 0 2900x2200x24" build/console/backends/window/monitor_bench
// The window draws a frame only when the picture changed.
#include "bench_frame.h"
#include "gl_monitor.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace console;

// Arguments: frame width, picture scale, 1 to swap each frame onto the screen.
void BM_MonitorFrame(benchmark::State& state) {
    const Frame frame = bench_frame(static_cast<int>(state.range(0)));
    const Size size = window_size_for_scale(static_cast<int>(state.range(1)));
    const bool swap = state.range(2) != 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_Window* window = SDL_CreateWindow("monitor_bench", 0, 0, size.w, size.h, SDL_WINDOW_OPENGL);
    std::string why_not;
    std::unique_ptr<GlMonitor> gl = window ? GlMonitor::open(window, why_not) : nullptr;
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + (window ? why_not : std::string(SDL_GetError()))).c_str());
        if (window) SDL_DestroyWindow(window);
        return;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    const Rect picture = picture_rect(w, h);
    for (auto _ : state) {
        gl->draw(frame, cga_rgb[frame.border], w, h, picture);
        if (swap) gl->show();
        gl->finish();
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " " + gl->version());
    gl.reset();
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_MonitorFrame)
    ->ArgsProduct({{320, 640}, {1, 2, 4}, {0, 1}})
    ->ArgNames({"width", "scale", "swap"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "monitor_bench needs a display: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
