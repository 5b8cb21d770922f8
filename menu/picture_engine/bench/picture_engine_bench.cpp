// The strip viewer's work per scroll step (unpack_window + copy_window of a
// full 120-line window) and unpack_screen, each beside plain memcpy/memset of
// the same byte count, so the ratio to that limit can be read off one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "picture_code.h"
#include "picture_engine.h"
#include "quiet_console.h"

namespace {

using pictures::PictureEngine;

constexpr int window_height = 120;
constexpr int width = 80;
constexpr int rows = 300;
constexpr int window_bytes = window_height * width + 1;

// Picture bytes like a drawing: long runs of background with short strokes;
// `noise` makes every byte differ from the last (the code's worst case).
std::vector<std::uint8_t> picture_bytes(std::size_t n, bool noise) {
    std::mt19937 rng(42);
    std::vector<std::uint8_t> out(n);
    std::size_t i = 0;
    while (i < n) {
        if (noise) {
            out[i] = static_cast<std::uint8_t>(i * 7 + (i >> 3));
            ++i;
            continue;
        }
        const auto v = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : 0);
        for (std::size_t k = rng() % (v ? 6 : 60) + 1; k > 0 && i < n; --k) out[i++] = v;
    }
    return out;
}

struct Setup {
    pictures::testing::QuietConsole qc;
    std::unique_ptr<PictureEngine> e = std::make_unique<PictureEngine>(qc.con);
    std::vector<long> offsets;

    void strip(bool noise) {
        std::vector<std::uint8_t> stream = picture_bytes(1 + rows * width, noise);
        std::vector<long> starts;
        for (long r = 0; r < rows; ++r) starts.push_back(r * width);
        pictures::Packed p = pictures::pack(stream, starts);
        if (p.bytes.size() > pictures::packed_store_size) p.bytes.resize(pictures::packed_store_size);
        std::copy(p.bytes.begin(), p.bytes.end(), e->packed_store.begin());
        offsets = p.start_offsets;
        e->set_window(0, 30, window_height, width);
    }
    void screen(bool noise) {
        const pictures::Packed p = pictures::pack(picture_bytes(16000, noise));
        std::copy(p.bytes.begin(), p.bytes.end(), e->packed_store.begin());
    }
};

void strip_window(benchmark::State& state, bool noise) {
    Setup s;
    s.strip(noise);
    // The noise strip packs to more than packed_store holds: stay in its first rows.
    const int top_rows = noise ? 80 : rows - window_height;
    int top = 0;
    for (auto _ : state) {
        s.e->unpack_settings.token_offset = 2 + static_cast<int>(s.offsets[static_cast<std::size_t>(top)]);
        s.e->unpack_window();
        s.e->copy_window();
        benchmark::DoNotOptimize(s.qc.con.graphics_memory().data());
        top = (top + 1) % top_rows;
    }
    state.SetBytesProcessed(state.iterations() * (2L * window_bytes - 1));
}
void BM_strip_window_drawing(benchmark::State& state) { strip_window(state, false); }
void BM_strip_window_noise(benchmark::State& state) { strip_window(state, true); }

// The same byte counts as plain copies: window_bytes out of the store, then
// the window's rows into graphics memory.
void BM_strip_window_memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> store(32000, 1), buffer(12000), screen(16384);
    for (auto _ : state) {
        std::memcpy(buffer.data(), store.data() + 100, window_bytes);
        std::memcpy(screen.data(), buffer.data() + 1, window_bytes - 1);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (2L * window_bytes - 1));
}

void unpack_screen(benchmark::State& state, bool noise) {
    Setup s;
    s.screen(noise);
    for (auto _ : state) {
        s.e->unpack_screen();
        benchmark::DoNotOptimize(s.qc.con.graphics_memory().data());
    }
    state.SetBytesProcessed(state.iterations() * 16000);
}
void BM_unpack_screen_drawing(benchmark::State& state) { unpack_screen(state, false); }
void BM_unpack_screen_noise(benchmark::State& state) { unpack_screen(state, true); }

void BM_screen_memset(benchmark::State& state) {
    std::vector<std::uint8_t> screen(16384);
    std::uint8_t v = 0;
    for (auto _ : state) {
        std::memset(screen.data(), ++v, 16000);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 16000);
}
void BM_screen_memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> store(32000, 1), screen(16384);
    for (auto _ : state) {
        std::memcpy(screen.data(), store.data() + 2, 16000);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 16000);
}

BENCHMARK(BM_strip_window_drawing);
BENCHMARK(BM_strip_window_noise);
BENCHMARK(BM_strip_window_memcpy);
BENCHMARK(BM_unpack_screen_drawing);
BENCHMARK(BM_unpack_screen_noise);
BENCHMARK(BM_screen_memset);
BENCHMARK(BM_screen_memcpy);

}  // namespace

BENCHMARK_MAIN();
