// Cost of scaling a frame into the window surface: a whole redraw (border
// and picture) and the band of one changed text row, per mode, scale and
// scaling. A frame lasts 16.7 ms; the window draws only when it changed.
#include "bench_frame.h"
#include "picture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace console;

// Arguments: frame width, picture scale, rows drawn (200: all, with the
// border), scaling (0 sharp, 1 integer, 2 nearest).
void BM_ScaleFrame(benchmark::State& state) {
    const Frame frame = bench_frame(static_cast<int>(state.range(0)));
    const Size size = window_size_for_scale(static_cast<int>(state.range(1)));
    const int rows = static_cast<int>(state.range(2));
    const auto scaling = static_cast<Scaling>(state.range(3));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h));
    const PixelTarget target{pixels.data(), size.w * 4, 4, size.w, size.h};
    const Rect image = image_rect(picture_rect(size.w, size.h), scaling);
    Scaler scaler;
    scaler.set(scaling, PixelFormat{});
    for (auto _ : state) {
        if (rows == 200) {
            draw_border(scaler.colours()[frame.border], target, image);
            scaler.draw(frame, target, image, 0, 200);
        } else {
            scaler.draw(frame, target, image, 96, 96 + rows);
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ScaleFrame)
    ->ArgNames({"width", "scale", "rows", "scaling"})
    ->ArgsProduct({{320, 640}, {1, 2}, {200}, {0, 1, 2}})
    ->Args({320, 1, 8, 0})
    ->Args({640, 2, 8, 0})
    ->Args({640, 2, 8, 2})
    ->Args({640, 4, 200, 0});

}  // namespace
