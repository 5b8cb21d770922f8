// Cost of program starts with keys typed ahead: a key script of N keys, all
// in the keyboard buffer from the first start on, and a program that reads
// one key and starts itself again, N times in one run. Each start takes the
// rest of the buffer over whole, so the cost grows with N alone.
#include "backend_choice.h"
#include "headless_backend.h"
#include "keyscript.h"
#include "program_starts.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void read_one_and_start_again(console::Console& con) {
    con.wait_key();
    con.chain_program("again");
}

constexpr console::Program table[] = {{"again", read_one_and_start_again}};

void typed_ahead_starts(benchmark::State& state) {
    const std::string keys(static_cast<std::size_t>(state.range(0)), 'a');
    console::RunContract contract;
    contract.kind = console::RunContract::Kind::headless;
    for (auto _ : state) {
        console::ParsedScript parsed = console::parse_key_script(keys);
        console::HostBackend host;
        auto backend = std::make_unique<console::HeadlessBackend>(std::move(parsed.items), keys.size());
        host.headless = backend.get();
        host.backend = std::move(backend);
        benchmark::DoNotOptimize(console::run_programs(table, table[0], contract, host));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(typed_ahead_starts)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
