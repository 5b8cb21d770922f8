// Cost of reading a key script, by its length: one long line of keys and
// tokens, the shape that once made every '<' look for the end of the line.
#include "keyscript.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string one_line_script(std::size_t bytes) {
    const std::string piece = "ab<Esc>c<lt>d<Alt-F3>e<wait:5>f<Enter>";
    std::string s;
    s.reserve(bytes + piece.size());
    while (s.size() < bytes) s += piece;
    return s;
}

void parse_one_line(benchmark::State& state) {
    const std::string script = one_line_script(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        console::ParsedScript p = console::parse_key_script(script);
        benchmark::DoNotOptimize(p.items.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(parse_one_line)->RangeMultiplier(4)->Range(64 << 10, 16 << 20)->Unit(benchmark::kMillisecond)->Complexity();
