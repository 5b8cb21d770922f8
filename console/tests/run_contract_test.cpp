// The run contract end to end: real processes, environment variables, key
// scripts carried across chain_program, dumps and traces.
#include "process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

using test_support::read_file;

class RunContract : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zorblatt-contract-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs program with exactly the given environment (plus a PATH without
    // the probes), in dir, and collects its exit status and standard error.
    Outcome run(const fs::path& program, std::vector<std::string> env) {
        env.push_back("PATH=/usr/bin:/bin");
        const fs::path err = dir / "stderr.txt";
        const int status = test_support::run_process(program, {{}, std::move(env), dir, {}, err});
        return {status, read_file(err)};
    }
    void script(const std::string& text) { std::ofstream(dir / "keys.txt", std::ios::binary) << text; }
    std::vector<std::string> headless_env() {
        return {"ZORBLATT_CONSOLE=headless", "ZORBLATT_KEYS=" + (dir / "keys.txt").string(),
                "ZORBLATT_SCREEN=" + (dir / "screen").string(), "ZORBLATT_TRACE=" + (dir / "trace.txt").string()};
    }
};

}  // namespace

// With the window chosen by default or by name alike.
TEST_F(RunContract, NoDisplayGivesAMessageAndStatus2) {
    for (const std::vector<std::string>& env : {std::vector<std::string>{}, {"ZORBLATT_CONSOLE=window"}}) {
        auto o = run(fs::path(PROBE_DIR) / "probe_first", env);
        EXPECT_EQ(o.status, 2) << env.size();
        EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--headless --keys"), std::string::npos) << o.err;
    }
}

TEST_F(RunContract, MalformedKeyScriptIsRefusedBeforeTheRun) {
    script("ab\n  <Bogus>");
    auto o = run(fs::path(PROBE_DIR) / "probe_first", headless_env());
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("line 2, column 3"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "trace.txt"));
}

// What cannot be a key script, an endless file or a folder, is refused
// before the run too.
TEST_F(RunContract, AnEndlessFileOrAFolderAsTheKeyScriptIsRefused) {
    fs::create_directory(dir / "folder");
    for (const std::string& keys : {std::string("/dev/zero"), (dir / "folder").string()}) {
        auto env = headless_env();
        env[1] = "ZORBLATT_KEYS=" + keys;
        auto o = run(fs::path(PROBE_DIR) / "probe_first", env);
        EXPECT_EQ(o.status, 2) << keys;
        EXPECT_NE(o.err.find("key script " + keys), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir / "trace.txt"));
    }
}

// A dump, trace or recording that cannot be written is said on standard error, with
// the path and the reason, and the run ends with status 2.
TEST_F(RunContract, OutputsThatCannotBeWrittenAreSaidAndFailTheRun) {
    fs::create_directory(dir / "folder");
    fs::create_directory(dir / "screen.txt");  // where the screen dump's text would go
    const std::string none = (dir / "none" / "x").string();
    const std::string folder = (dir / "folder").string();
    const std::string long_name = (dir / std::string(300, 'n')).string();
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    struct Case {
        std::string variable, value, message;
    } cases[] = {
        {"ZORBLATT_TRACE", none, "cannot write the trace " + none + ": No such file or directory"},
        {"ZORBLATT_TRACE", folder, "cannot write the trace " + folder + ": Is a directory"},
        {"ZORBLATT_TRACE", "/dev/full", "cannot write the trace /dev/full: No space left on device"},
        {"ZORBLATT_TRACE", long_name, "cannot write the trace " + long_name + ": File name too long"},
        {"ZORBLATT_SCREEN", none, "cannot write the screen dump " + none + ".txt: No such file or directory"},
        {"ZORBLATT_SCREEN", (dir / "screen").string(),
         "cannot write the screen dump " + (dir / "screen").string() + ".txt: Is a directory"},
        {"ZORBLATT_SCREEN", long_name, "cannot write the screen dump " + long_name + ".txt: File name too long"},
        {"ZORBLATT_RECORD", none, "cannot write the recording " + none + ": No such file or directory"},
        {"ZORBLATT_RECORD", folder, "cannot write the recording " + folder + ": Is a directory"},
        // A FIFO that no one reads is refused at once, never waited for; a
        // device is written into, never replaced.
        {"ZORBLATT_TRACE", fifo, "cannot write the trace " + fifo + ": no one reads that FIFO"},
        {"ZORBLATT_SCREEN", (dir / "pipe").string(),
         "cannot write the screen dump " + (dir / "pipe").string() + ".txt: no one reads that FIFO"},
        {"ZORBLATT_RECORD", fifo, "cannot write the recording " + fifo + ": no one reads that FIFO"},
        {"ZORBLATT_RECORD", "/dev/full", "cannot write the recording /dev/full: No space left on device"},
    };
    script("<wait:100>ab");  // long enough to show a frame to record
    for (const auto& c : cases) {
        auto env = headless_env();
        std::erase_if(env, [](const std::string& e) {
            return e.starts_with("ZORBLATT_TRACE=") || e.starts_with("ZORBLATT_SCREEN=");
        });
        env.push_back(c.variable + "=" + c.value);
        env.push_back("ZORBLATT_CHAIN=stop");
        auto o = run(fs::path(PROBE_DIR) / "probe_first", env);
        EXPECT_EQ(o.status, 2) << c.variable << "=" << c.value;
        EXPECT_NE(o.err.find("probe_first: " + c.message + "\n"), std::string::npos) << o.err;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.txt"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    // A folder that cannot be written to (which the superuser can).
    if (::geteuid() != 0) {
        fs::create_directory(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        auto env = headless_env();
        env[3] = "ZORBLATT_TRACE=" + (dir / "locked" / "t").string();
        auto o = run(fs::path(PROBE_DIR) / "probe_first", env);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("Permission denied"), std::string::npos) << o.err;
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }
}

// The program an exec would start could not tell: the run ends before it.
TEST_F(RunContract, AFailedOutputEndsTheRunBeforeAnExec) {
    script("ab<snap:first>cd");
    auto env = headless_env();
    env[3] = "ZORBLATT_TRACE=/dev/full";
    auto o = run(fs::path(PROBE_DIR) / "probe_first", env);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("probe_first: not starting \"PROBE_SECOND\""), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("probe_first: cannot write the trace /dev/full: No space left on device\n"),
              std::string::npos);
    EXPECT_EQ(read_file(dir / "screen.txt").substr(0, 15), "probe_first:ab\n");
}

TEST_F(RunContract, KeysCarryOnAcrossChainProgram) {
    script("ab<snap:first>cd<wait:100>e");
    auto o = run(fs::path(PROBE_DIR) / "probe_first", headless_env());
    EXPECT_EQ(o.status, 0) << o.err;
    // The snap after "ab" is taken when the next program first looks for a key.
    EXPECT_EQ(read_file(dir / "screen-first.txt").substr(0, 14), "probe_second:\n");
    EXPECT_EQ(read_file(dir / "screen.txt").substr(0, 17), "probe_second:cde\n");
    EXPECT_EQ(read_file(dir / "trace.txt"), "start probe_first\nchain PROBE_SECOND\nstart probe_second\nexit 0\n");
    EXPECT_TRUE(fs::exists(dir / "screen.png"));
}

TEST_F(RunContract, ChainStopEndsWithTheTraceLineAndADump) {
    script("xy");
    auto env = headless_env();
    env.push_back("ZORBLATT_CHAIN=stop");
    auto o = run(fs::path(PROBE_DIR) / "probe_first", env);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(read_file(dir / "trace.txt"), "start probe_first\nchain PROBE_SECOND\nexit 0\n");
    EXPECT_EQ(read_file(dir / "screen.txt").substr(0, 15), "probe_first:xy\n");
}

TEST_F(RunContract, MissingProgramGivesAMessageAndStatus127) {
    const fs::path lonely = dir / "probe_first";
    fs::copy_file(fs::path(PROBE_DIR) / "probe_first", lonely);
    script("xy");
    auto o = run(lonely, headless_env());
    EXPECT_EQ(o.status, 127);
    EXPECT_NE(o.err.find("PROBE_SECOND"), std::string::npos);
    EXPECT_EQ(read_file(dir / "trace.txt"), "start probe_first\nchain PROBE_SECOND\nexit 127\n");
}
