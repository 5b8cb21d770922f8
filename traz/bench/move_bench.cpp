// Moving N empty files from one folder to another on one drive: the file
// mover beside mv of the same files, in the same run, so that the ratio can
// be read off one run. Both are started as processes; the time is real time.
//   traz_move_bench --benchmark_filter=16000
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Drive C: a temporary folder holding src with N files and an empty dest.
struct Tree {
    fs::path base;
    std::vector<std::string> names;

    explicit Tree(int count) {
        std::string pattern = (fs::temp_directory_path() / "traz-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        base = fs::canonical(pattern);
        fs::create_directories(base / "c/src");
        fs::create_directories(base / "c/dest");
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%05d.txt", i);
            names.emplace_back(name);
            close(open((base / "c/src" / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        }
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    std::size_t moved() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(base / "c/dest"), fs::directory_iterator{}));
    }
};

// Runs a program in folder with extra environment, its output thrown away.
void run(const std::vector<std::string>& words, const fs::path& folder, const std::vector<std::string>& extra) {
    std::vector<std::string> env = extra;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("spawn failed");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}

template <typename Move>
void moves(benchmark::State& state, Move&& move) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Tree tree(count);
        state.ResumeTiming();
        move(tree);
        state.PauseTiming();
        if (tree.moved() != static_cast<std::size_t>(count)) state.SkipWithError("not every file was moved");
        state.ResumeTiming();
    }
    state.counters["files"] = count;
}

void BM_Traz(benchmark::State& state) {
    moves(state, [](const Tree& tree) {
        run({TRAZ_BINARY, "*.*", "..\\DEST"}, tree.base / "c/src", {"ZORBLATT_DRIVES=C=" + (tree.base / "c").string()});
    });
}

void BM_Mv(benchmark::State& state) {
    moves(state, [](const Tree& tree) {
        std::vector<std::string> words = {"mv", "-t", "../dest"};
        words.insert(words.end(), tree.names.begin(), tree.names.end());
        run(words, tree.base / "c/src", {});
    });
}

BENCHMARK(BM_Traz)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Mv)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
