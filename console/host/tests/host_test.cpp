// The host layer's parts on their own: the run contract read from an
// environment, and program starts on one back-end.
#include "backend_choice.h"
#include "core.h"
#include "headless_backend.h"
#include "keyscript.h"
#include "program_starts.h"
#include "run_contract.h"

#include <console_host>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace console {
namespace {

Environment env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

std::string error_of(const std::map<std::string, std::string>& vars) {
    auto c = read_run_contract(env_of(vars));
    auto* e = std::get_if<ContractError>(&c);
    return e ? e->message : std::string();
}

RunContract contract_of(const std::map<std::string, std::string>& vars) {
    auto c = read_run_contract(env_of(vars));
    EXPECT_TRUE(std::holds_alternative<RunContract>(c)) << error_of(vars);
    return std::holds_alternative<RunContract>(c) ? std::get<RunContract>(c) : RunContract{};
}

TEST(RunContractValue, ChoosesTheBackEndFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> vars;
        RunContract::Kind kind;
    } cases[] = {
        {{{"DISPLAY", ":0"}}, RunContract::Kind::window},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, RunContract::Kind::window},
        {{{"SDL_VIDEODRIVER", ""}}, RunContract::Kind::window},
        {{{"ZORBLATT_CONSOLE", "headless"}}, RunContract::Kind::headless},
        {{{"ZORBLATT_CONSOLE", "window"}, {"DISPLAY", ":0"}}, RunContract::Kind::window},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"DISPLAY", ":0"}}, RunContract::Kind::headless},
        {{{"ZORBLATT_CONSOLE", "terminal"}, {"DISPLAY", ":0"}}, RunContract::Kind::terminal},
    };
    for (const auto& c : cases) EXPECT_EQ(contract_of(c.vars).kind, c.kind);
    // Without a display, a terminal on standard input and output is the default.
    auto on_terminal = read_run_contract(env_of({}), true);
    ASSERT_TRUE(std::holds_alternative<RunContract>(on_terminal));
    EXPECT_EQ(std::get<RunContract>(on_terminal).kind, RunContract::Kind::terminal);
    auto display_first = read_run_contract(env_of({{"DISPLAY", ":0"}}), true);
    ASSERT_TRUE(std::holds_alternative<RunContract>(display_first));
    EXPECT_EQ(std::get<RunContract>(display_first).kind, RunContract::Kind::window);
}

TEST(RunContractValue, RefusesWhatItCannotDo) {
    // No display, for the window by default or asked for by name.
    for (const auto& vars : {std::map<std::string, std::string>{{"DISPLAY", ""}},
                             std::map<std::string, std::string>{{"ZORBLATT_CONSOLE", "window"}, {"DISPLAY", ""}}}) {
        auto none = read_run_contract(env_of(vars));
        ASSERT_TRUE(std::holds_alternative<ContractError>(none));
        EXPECT_TRUE(std::get<ContractError>(none).no_display);
        EXPECT_EQ(std::get<ContractError>(none).status, 2);
    }

    struct Case {
        std::map<std::string, std::string> vars;
        std::string message;
    } cases[] = {
        {{{"ZORBLATT_CONSOLE", "tty"}}, "ZORBLATT_CONSOLE must be \"window\", \"headless\" or \"terminal\", not \"tty\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_CHAIN", "skip"}},
         "ZORBLATT_CHAIN must be \"follow\" or \"stop\", not \"skip\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_ADAPTER", "ega"}},
         "ZORBLATT_ADAPTER must be \"colour\" or \"mono\", not \"ega\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_RECORD_SCALE", "9"}},
         "ZORBLATT_RECORD_SCALE must be a whole number from 1 to 8, not \"9\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_RECORD_SCALE", "2x"}},
         "ZORBLATT_RECORD_SCALE must be a whole number from 1 to 8, not \"2x\""},
        {{{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_START", "fork"}},
         "ZORBLATT_START must be \"process\" or \"exec\", not \"fork\""},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.vars), c.message);
}

TEST(RunContractValue, ReadsTheRestAsGiven) {
    const RunContract c = contract_of({{"ZORBLATT_CONSOLE", "headless"},
                                       {"ZORBLATT_KEYS", "k.txt"},
                                       {"ZORBLATT_SCREEN", "/tmp/s"},
                                       {"ZORBLATT_TRACE", ""},
                                       {"ZORBLATT_CHAIN", "stop"},
                                       {"ZORBLATT_ADAPTER", "mono"},
                                       {"ZORBLATT_MUTE", "1"},
                                       {"ZORBLATT_KEYS_POS", "17"},
                                       {"ZORBLATT_RECORD", "/tmp/run.gif"},
                                       {"ZORBLATT_RECORD_SCALE", "3"}});
    EXPECT_EQ(c.keys_path, "k.txt");
    EXPECT_EQ(c.screen_prefix, "/tmp/s");
    EXPECT_FALSE(c.trace_file);  // empty is unset
    EXPECT_TRUE(c.chain_stop);
    EXPECT_TRUE(c.monochrome);
    EXPECT_TRUE(c.mute);
    EXPECT_EQ(c.keys_resume, 17u);
    EXPECT_EQ(c.record_path, "/tmp/run.gif");
    EXPECT_EQ(c.record_scale, 3);
    EXPECT_FALSE(contract_of({{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_MUTE", "0"}}).mute);
    EXPECT_EQ(contract_of({{"ZORBLATT_CONSOLE", "headless"}, {"ZORBLATT_KEYS_POS", "x"}}).keys_resume, 0u);
}

TEST(ProgramTable, FindsNamesWithoutRegardToCase) {
    constexpr Program table[] = {{"zorblatt", nullptr}, {"return", nullptr}};
    EXPECT_EQ(find_program(table, "ZORBLATT"), &table[0]);
    EXPECT_EQ(find_program(table, "Return"), &table[1]);
    EXPECT_EQ(find_program(table, "zorblat"), nullptr);
    EXPECT_EQ(find_program(table, ""), nullptr);
}

// ---- program starts on one headless back-end

std::ostringstream* program_log = nullptr;
double start_clock = -1;

void first_program(Console& con) {
    con.set_colour(14, 1);
    con.print_text("first:" + con.wait_key());
    con.chain_program("SECOND");
}

void second_program(Console& con) {
    // A fresh console: the colours, the screen and the clock as at a process start.
    start_clock = con.now_ms();
    *program_log << "second sees colour " << con.snapshot().attr_at(1, 1) << " text '" << con.snapshot().row(1) << "'\n";
    for (;;) {
        const std::string key = con.wait_key();
        *program_log << "second reads " << key << "\n";
    }
}

void chains_far(Console& con) { con.chain_program("no-such-program-anywhere"); }

// After each key: which snap dumps are on the disk, and how many snaps the
// console holds.
std::filesystem::path snap_prefix;
void snapper(Console& con) {
    for (;;) {
        const std::string key = con.wait_key();
        *program_log << key << ":";
        for (const char* name : {"one", "two", "three"}) {
            if (std::filesystem::exists(snap_prefix.string() + "-" + name + ".png")) *program_log << " " << name;
        }
        *program_log << " held " << core_of(con).snaps.size() << "\n";
    }
}

constexpr Program table[] = {
    {"first", first_program}, {"second", second_program}, {"far", chains_far}, {"snapper", snapper}};

struct Starts {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zorblatt-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ostringstream log;
    Starts() {
        std::filesystem::create_directories(dir);
        program_log = &log;
    }
    ~Starts() {
        std::filesystem::remove_all(dir);
        program_log = nullptr;
    }
    int run(const std::string& first, const std::string& keys, RunContract contract = {}) {
        ParsedScript parsed = parse_key_script(keys);
        HostBackend host;
        auto backend = std::make_unique<HeadlessBackend>(std::move(parsed.items), keys.size());
        host.headless = backend.get();
        host.backend = std::move(backend);
        contract.kind = RunContract::Kind::headless;
        contract.trace_file = (dir / "trace.txt").string();
        return run_programs(table, *find_program(table, first), contract, host);
    }
    std::string trace() const {
        std::ifstream in(dir / "trace.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST(ProgramStarts, TheNextProgramRunsOnTheSameBackEndAsIfFreshlyStarted) {
    Starts s;
    start_clock = -1;
    EXPECT_EQ(s.run("first", "ab<wait:50>c"), 0);
    EXPECT_EQ(s.trace(), "start first\nchain SECOND\nstart second\nexit 0\n");
    // "b" was typed ahead before the start and is still in the keyboard buffer.
    EXPECT_EQ(s.log.str(), "second sees colour 7 text ''\nsecond reads b\nsecond reads c\n");
    HeadlessBackend fresh_backend;
    const Console fresh(fresh_backend, {});
    EXPECT_EQ(start_clock, fresh.now_ms());
}

TEST(ProgramStarts, ChainStopEndsAtTheFirstStart) {
    Starts s;
    RunContract c;
    c.chain_stop = true;
    EXPECT_EQ(s.run("first", "ab", c), 0);
    EXPECT_EQ(s.trace(), "start first\nchain SECOND\nexit 0\n");
    EXPECT_EQ(s.log.str(), "");
}

TEST(ProgramStarts, ANameFoundNowhereEndsWithStatus127) {
    Starts s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.run("far", ""), 127);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot start \"no-such-program-anywhere\""), std::string::npos) << err;
    EXPECT_EQ(s.trace(), "start far\nchain no-such-program-anywhere\nexit 127\n");
}

// Snaps are written when they are taken and not kept: a run holds none,
// however many its script takes.
TEST(ProgramStarts, SnapsAreWrittenAndDropped) {
    Starts s;
    snap_prefix = s.dir / "screen";
    RunContract c;
    c.screen_prefix = snap_prefix.string();
    EXPECT_EQ(s.run("snapper", "a<snap:one>b<snap:two><snap:three>c", c), 0);
    EXPECT_EQ(s.log.str(), "a: held 0\nb: one held 0\nc: one two three held 0\n");
    EXPECT_TRUE(std::filesystem::exists(snap_prefix.string() + "-three.txt"));
}

// A snap that cannot be written is said at the end, and fails the run.
TEST(ProgramStarts, ASnapThatCannotBeWrittenFailsTheRun) {
    Starts s;
    snap_prefix = s.dir / "none" / "screen";
    RunContract c;
    c.screen_prefix = snap_prefix.string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.run("snapper", "a<snap:one>b", c), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("snapper: cannot write the screen dump " + snap_prefix.string() +
                       "-one.txt: No such file or directory\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(s.trace(), "start snapper\nexit 2\n");
}

}  // namespace
}  // namespace console
