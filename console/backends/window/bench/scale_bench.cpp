// Cost of scaling a frame into the window surface: a whole redraw (border
// and picture) and the band of one changed text row, per mode and scale.
#include "picture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace console;

Frame test_frame(int width) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.border = 1;
    f.pixels.resize(static_cast<std::size_t>(width) * 200);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 13) & 15);
    return f;
}

PixelColours colours() {
    PixelColours c{};
    for (std::size_t i = 0; i < 16; ++i) c[i] = cga_rgb[i];
    return c;
}

// Arguments: frame width, picture scale, rows drawn (200: all, with the border).
void BM_ScaleFrame(benchmark::State& state) {
    const Frame frame = test_frame(static_cast<int>(state.range(0)));
    const Size size = window_size_for_scale(static_cast<int>(state.range(1)));
    const int rows = static_cast<int>(state.range(2));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h));
    const PixelTarget target{pixels.data(), size.w * 4, 4, size.w, size.h};
    const Rect picture = picture_rect(size.w, size.h);
    const PixelColours c = colours();
    for (auto _ : state) {
        if (rows == 200) {
            draw_border(c[frame.border], target, picture);
            draw_picture(frame, c, target, picture, 0, 200);
        } else {
            draw_picture(frame, c, target, picture, 96, 96 + rows);
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ScaleFrame)
    ->ArgNames({"width", "scale", "rows"})
    ->Args({320, 1, 200})
    ->Args({640, 1, 200})
    ->Args({320, 2, 200})
    ->Args({640, 2, 200})
    ->Args({320, 1, 8})
    ->Args({640, 2, 8});

}  // namespace
