// What snaps cost: a headless run of the quiz through the real executable
// with a key script of 1 MiB of <snap:NAME> lines (about 70,000 screen dumps,
// a text file and a PNG each).
//   build/console/bench/snap_bench
#include "process.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void snaps_of_one_mib(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("zorblatt-snap-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "out");
    std::string script;
    long snaps = 0;
    for (;;) {
        const std::string line = "<snap:s" + std::to_string(1000000 + snaps) + ">\n";
        if (script.size() + line.size() > (1u << 20) - 64) break;
        script += line;
        ++snaps;
    }
    std::ofstream(dir / "snaps.keys", std::ios::binary) << script;
    int status = -1;
    for (auto _ : state) {
        status =
            test_support::run_process(fs::path(ZORBLATT_DISK_DIR) / "quizzard",
                                      {{"quizzard"},
                                       {"ZORBLATT_CONSOLE=headless", "ZORBLATT_KEYS=" + (dir / "snaps.keys").string(),
                                        "ZORBLATT_SCREEN=" + (dir / "out" / "s").string()},
                                       ZORBLATT_DISK_DIR,
                                       {},
                                       {}});
    }
    fs::remove_all(dir);
    if (status != 0) state.SkipWithError("the run failed");
    state.counters["snaps"] = static_cast<double>(snaps);
}

}  // namespace

BENCHMARK(snaps_of_one_mib)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
