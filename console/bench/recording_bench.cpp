// What a recording costs as it runs on: the peak memory (RSS) of a process
// that records N virtual hours of a scrolling picture strip to a file, with
// the canvas widened from 320 to 640 columns after half an hour or not. Each
// case runs in a child process of its own so that its peak is its own.
//   build/console/bench/recording_bench
#include "gif_recorder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr double frame_ms = 1000.0 / 59.92;

// A band of stripes moved one column a frame, as the menu's strip scrolls;
// the rest of the screen stays.
void scroll(console::Frame& f, long n) {
    for (int y = 120; y < 136; ++y)
        for (int x = 0; x < f.width; ++x)
            f.pixels[static_cast<std::size_t>(y * f.width + x)] =
                static_cast<std::uint8_t>(((x + n) / 7 + y / 9) % 3 + 1);
}

console::Frame frame_of(int width) {
    console::Frame f;
    f.width = width;
    f.height = 200;
    f.pixels.assign(static_cast<std::size_t>(width) * 200, 0);
    for (int x = 0; x < width; ++x) f.pixels[static_cast<std::size_t>(20 * width + x)] = 3;
    return f;
}

// Records `hours` virtual hours; returns the peak RSS in kB (-1 on failure).
long record(double hours, bool widen, const std::filesystem::path& gif) {
    console::GifRecorder r(1, 0, gif);
    if (!r.error().empty()) return -1;
    console::Frame narrow = frame_of(320), wide = frame_of(640);
    const long frames = static_cast<long>(hours * 3600'000.0 / frame_ms);
    const long widen_at = widen ? static_cast<long>(1800'000.0 / frame_ms) : frames + 1;
    for (long n = 0; n < frames; ++n) {
        console::Frame& f = n >= widen_at ? wide : narrow;
        scroll(f, n);
        r.frame(f, static_cast<double>(n) * frame_ms);
    }
    if (!r.finish_file(static_cast<double>(frames) * frame_ms).empty()) return -1;
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss;
}

void recording_rss(benchmark::State& state) {
    const double hours = static_cast<double>(state.range(0));
    const bool widen = state.range(1) != 0;
    const auto dir =
        std::filesystem::temp_directory_path() / ("zorblatt-recording-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    long rss = -1;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        int pipe_fd[2];
        if (::pipe(pipe_fd) != 0) break;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe_fd[0]);
            const long kb = record(hours, widen, dir / "r.gif");
            [[maybe_unused]] const auto n = ::write(pipe_fd[1], &kb, sizeof kb);
            ::_exit(0);
        }
        ::close(pipe_fd[1]);
        if (::read(pipe_fd[0], &rss, sizeof rss) != sizeof rss) rss = -1;
        ::close(pipe_fd[0]);
        ::waitpid(child, nullptr, 0);
        std::error_code ec;
        bytes = std::filesystem::file_size(dir / "r.gif", ec);
    }
    std::filesystem::remove_all(dir);
    if (rss < 0) state.SkipWithError("the recording failed");
    state.counters["peak_rss_MB"] = static_cast<double>(rss) / 1024.0;
    state.counters["gif_MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

// Hours, and whether the canvas widens after half an hour.
BENCHMARK(recording_rss)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
