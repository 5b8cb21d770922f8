// What the terminal back-end costs: bytes written per frame for a full
// text screen, for a scrolling strip and for the collection's graphics
// screens, and the processor time while a program waits for a key.
#include "term_screen.h"
#include "terminal_backend.h"

#include "font8x8.h"
#include "frames.h"
#include "programs.h"
#include "temp_folder.h"

#include <console_testing>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace console::term {
namespace {

Frame busy_text_frame() {
    Frame f = text_frame(80);
    // Every cell written, in runs of a few colours, as a busy text screen.
    const std::string words = "The quick brown fox jumps over the lazy dog. ";
    for (int i = 0; i < 80 * 25; ++i) {
        const auto ch = static_cast<std::uint8_t>(words[static_cast<std::size_t>(i) % words.size()]);
        f.cells[static_cast<std::size_t>(i)] = {ch, static_cast<std::uint8_t>(9 + (i / 16) % 7),
                                                static_cast<std::uint8_t>((i / 80) % 2), false};
    }
    return f;
}

// The 320x200 screen with a strip of three text rows whose picture (text
// in the font) moves one pixel left each frame.
Frame strip_frame(int step) {
    Frame f = graphics_frame(320);
    const std::string text = "ZORBLATT  idiot  quizzard  eraser  junkmail  zilwok  ";
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int sx = x + step;
            const auto ch = static_cast<std::uint8_t>(text[static_cast<std::size_t>(sx / 8) % text.size()]);
            const bool on = font8x8[ch][static_cast<std::size_t>(y % 8)] & (0x80 >> (sx % 8));
            f.pixels[static_cast<std::size_t>((176 + y) * 320 + x)] = on ? 15 : (y < 8 ? 12 : 1);
        }
    }
    return f;
}

// The whole text screen written from nothing, in the given colour depth.
void full_text_screen(benchmark::State& state, ColourDepth depth) {
    const Frame f = busy_text_frame();
    const Grid g = compose(f, layout_for(f, 80, 25), 80, 25);
    std::size_t bytes = 0;
    for (auto _ : state) {
        Pen pen;
        const std::string out = update(Grid(), g, depth, pen, {}, {});
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
void FullTextScreen(benchmark::State& state) { full_text_screen(state, ColourDepth::truecolor); }
void FullTextScreen16Colours(benchmark::State& state) { full_text_screen(state, ColourDepth::ansi16); }
BENCHMARK(FullTextScreen);
BENCHMARK(FullTextScreen16Colours);

// Frame after frame of the strip: the picture turned into cells and only
// the changed ones written. Argument: the terminal's width (height w/3.2).
void ScrollingStrip(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = w * 5 / 16;
    std::vector<Frame> frames;
    for (int i = 0; i < 64; ++i) frames.push_back(strip_frame(i));
    const Layout l = layout_for(frames[0], w, h);
    Grid shown = compose(frames[0], l, w, h);
    Pen pen;
    std::size_t bytes = 0, count = 0;
    int i = 1;
    for (auto _ : state) {
        Grid next = compose(frames[static_cast<std::size_t>(i)], l, w, h);
        const std::string out = update(shown, next, ColourDepth::truecolor, pen, {}, {});
        bytes += out.size();
        ++count;
        shown = std::move(next);
        i = (i + 1) % 64;
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(count);
}
BENCHMARK(ScrollingStrip)->Arg(80)->Arg(160);

// A graphics screen of the collection: the program run headless with a
// key script up to a snap, the snap's picture as the frame.
struct Screen {
    const char* program;
    const char* keys;
};
const Screen screens[] = {
    {"mazelock", "1<snap:s>"},                                // the maze
    {"zorblatt", "<snap:s>"},                                 // the menu under its title
    {"glittrix", "x<Enter>look<Enter>get treasure<snap:s>"},  // the adventure, typing
};

const Frame& screen_frame(std::size_t which) {
    static std::map<std::size_t, Frame> made;
    if (const auto it = made.find(which); it != made.end()) return it->second;
    namespace fs = std::filesystem;
    test_support::TempFolder dir("terminal-bench");
    for (const auto& f : fs::directory_iterator(ZORBLATT_DISK_DIR)) {
        if (f.is_regular_file() && (f.status().permissions() & fs::perms::owner_exec) == fs::perms::none)
            fs::copy_file(f.path(), dir.path() / f.path().filename());
    }
    const Screen& s = screens[which];
    const console::Program* program = nullptr;
    for (const console::Program& p : collection_programs()) {
        if (p.name == s.program) program = &p;
    }
    console::testing::RunOptions options;
    options.keys = s.keys;
    options.directory = dir.path();
    options.program_name = s.program;
    const auto run = console::testing::run_program(program->entry, options);
    const Snapshot& snap = run.snaps.at("s");
    Frame f = graphics_frame(snap.width);
    f.pixels = snap.pixels;
    return made[which] = f;
}

// One of the collection's graphics screens turned into cells and written
// whole to a terminal just cleared. Arguments: the screen (0 maze, 1 menu,
// 2 adventure), the terminal's width (its height w*5/16).
void GraphicsScreen(benchmark::State& state) {
    const Frame& f = screen_frame(static_cast<std::size_t>(state.range(0)));
    const int w = static_cast<int>(state.range(1)), h = w * 5 / 16;
    const Layout l = layout_for(f, w, h);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Grid g = compose(f, l, w, h);
        Pen pen;
        const std::string out = update(Grid(), g, ColourDepth::truecolor, pen, {}, {});
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(screens[state.range(0)].program);
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(GraphicsScreen)->ArgsProduct({{0, 1, 2}, {80, 160}})->Unit(benchmark::kMicrosecond);

// The back-end on a pseudo-terminal, one second of frames of a program
// waiting for a key: processor time against real time.
void WaitingForAKey(benchmark::State& state) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 160;
    ws.ws_row = 50;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        char buf[65536];
        while (!stop.load()) {
            if (::read(master, buf, sizeof buf) <= 0) break;
        }
    });
    TerminalOptions o;
    o.in_fd = slave;
    o.out_fd = slave;
    o.term = "xterm-256color";
    o.colorterm = "truecolor";
    o.sound = false;
    o.ask_terminal = false;
    std::string why_not;
    auto backend = make_terminal_backend(o, why_not);
    const Frame f = busy_text_frame();
    struct Sink : InputSink {
        void key(std::string) override {}
        void snap(std::string_view) override {}
        void quit() override {}
    } sink;
    double cpu_share = 0;
    double t = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_THREAD, &before);
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 60; ++frame) {
            t += 1000.0 / 59.92;
            backend->present(f, false, t);
            backend->sleep_until(t);
            backend->poll_input(sink);
        }
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::getrusage(RUSAGE_THREAD, &after);
        auto secs = [](const timeval& v) {
            return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) / 1e6;
        };
        const double cpu = secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
        cpu_share = 100.0 * cpu / real;
    }
    state.counters["cpu_percent"] = cpu_share;
    backend->finish(t);
    backend.reset();
    stop = true;
    ::close(slave);
    reader.join();
    ::close(master);
}
BENCHMARK(WaitingForAKey)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace console::term
