// Cost of turning the video RAM into a frame, for each mode.
#include "core.h"
#include "headless_backend.h"

#include <benchmark/benchmark.h>

namespace {

// Measures only the render call: the console is built and its video memory filled before the timed
// loop, so neither cost counts. The columns value matters for TEXT alone; the graphics branch
// ignores it.
void render_mode(benchmark::State& state, console::ScreenMode mode, int columns) {
    console::HeadlessBackend backend;
    console::Console con(backend, {});
    if (mode == console::TEXT) {
        con.set_width(columns);
        // Prints one character fewer than 25 rows hold, 999 at 40 columns and 1999 at 80.
        for (int i = 0; i < 25 * columns - 1; ++i) {
            con.set_colour(i % 32, (i / 7) % 8);
            con.print_text(std::string(1, static_cast<char>(33 + i % 200)));
        }
    } else {
        con.set_screen_mode(mode);
        auto mem = con.graphics_memory();
        // 37 is odd, so the bytes run through all 256 values before they repeat.
        for (std::size_t i = 0; i < mem.size(); ++i) mem[i] = static_cast<std::uint8_t>(i * 37);
    }
    console::Core& core = console::core_of(con);
    for (auto _ : state) {
        console::Frame f = core.render(false);
        benchmark::DoNotOptimize(f.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(render_mode, text_40, console::TEXT, 40);
BENCHMARK_CAPTURE(render_mode, text_80, console::TEXT, 80);
BENCHMARK_CAPTURE(render_mode, graphics_320x200, console::GRAPHICS_MEDIUM, 40);
BENCHMARK_CAPTURE(render_mode, graphics_640x200, console::GRAPHICS_HIGH, 80);
