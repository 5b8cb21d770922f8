// The collection end to end through the real host layer: the built
// executable on a copy of the disk, one key script across every program
// start, once inside one process and once with every start by exec.
#include "process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::read_file;
using test_support::run_process;

// Menu (fresh start: the title) -> quiz, one right answer, quit -> menu ->
// maze, exit -> menu -> quiz again, quit at once -> menu -> Esc to "return".
constexpr const char* road =
    "<wait:9000><snap:menu>b<snap:quiz-title>xd<snap:quiz-answered><Esc><snap:quiz-end>n"
    "<snap:menu-again>f<wait:15000><snap:maze-title>3<snap:menu-after-maze>"
    "b<snap:quiz-title-again>x<snap:quiz-q1-again><Esc><snap:quiz-end-again>n<Esc>";

// A copy of the disk in a folder of its own, and a run of the road on it,
// its run contract given in variables or as options.
struct RoadRun {
    fs::path dir;
    int status = -1;

    enum class Given { variables, options };

    RoadRun(const std::string& name, const std::string& start, Given given = Given::variables,
            std::vector<std::string> more = {}) {
        dir = fs::temp_directory_path() / ("zorblatt-road-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        fs::copy(ZORBLATT_DISK_DIR, dir / "disk", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        std::ofstream(dir / "road.keys", std::ios::binary) << road;
        const std::vector<std::pair<std::string, std::string>> contract = {
            {"headless", "ZORBLATT_CONSOLE=headless"},
            {"keys", "ZORBLATT_KEYS=" + (dir / "road.keys").string()},
            {"screen", "ZORBLATT_SCREEN=" + (dir / "out" / "screen").string()},
            {"trace", "ZORBLATT_TRACE=" + (dir / "out" / "trace.txt").string()}};
        std::vector<std::string> env = {"ZORBLATT_START=" + start, "PATH=/usr/bin:/bin"};
        for (std::string& m : more) env.push_back(m.replace(m.find("OUT"), 3, (dir / "out").string()));
        std::vector<std::string> args = {"zorblatt"};
        for (const auto& [option, variable] : contract) {
            if (given == Given::variables) {
                env.push_back(variable);
            } else {
                const std::string value = variable.substr(variable.find('=') + 1);
                args.push_back("--" + option + (option == "headless" ? "" : "=" + value));
            }
        }
        status = run_process(dir / "disk" / "zorblatt", {args, env, dir / "disk"});
    }
    ~RoadRun() { fs::remove_all(dir); }
    std::string out(const std::string& name) const { return read_file(dir / "out" / name); }
};

std::string starts_and_chains(const std::string& trace) {
    std::stringstream in(trace);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("tone", 0) != 0) out += line + "\n";
    }
    return out;
}

TEST(CollectionRoad, OneProcessWalksEveryStartAsExecStartsDid) {
    const RoadRun inside("process", "process");
    const RoadRun exec("exec", "exec");
    // Options in place of the variables; every start by exec, so they go on
    // to each program as the variables they stand for.
    const RoadRun options("options", "exec", RoadRun::Given::options);
    ASSERT_EQ(inside.status, 0);
    ASSERT_EQ(exec.status, 0);
    ASSERT_EQ(options.status, 0);

    EXPECT_EQ(starts_and_chains(inside.out("trace.txt")),
              "start zorblatt\nchain quizzard\nstart quizzard\nchain ZORBLATT\nstart zorblatt\nchain mazelock\n"
              "start mazelock\nchain zorblatt\nstart zorblatt\nchain quizzard\nstart quizzard\nchain ZORBLATT\n"
              "start zorblatt\nchain return\nstart return\nexit 0\n");
    EXPECT_EQ(inside.out("trace.txt"), exec.out("trace.txt"));

    // Every dump, text and picture, is the same byte for byte.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(inside.dir / "out")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 2u * 11 + 1);  // 10 snaps and the final dump, .txt and .png, and the trace
    for (const std::string& name : names) {
        EXPECT_EQ(inside.out(name), exec.out(name)) << name;
        EXPECT_EQ(inside.out(name), options.out(name)) << name;
    }

    // Nothing of a program's own state survives its start again.
    EXPECT_NE(inside.out("screen-quiz-end.txt").find("You got 1 questions right"), std::string::npos);
    EXPECT_NE(inside.out("screen-quiz-q1-again.txt").find("Question #  1"), std::string::npos);
    EXPECT_NE(inside.out("screen-quiz-end-again.txt").find("You got 0 questions right"), std::string::npos);
    EXPECT_NE(inside.out("screen-maze-title.txt").find("MAZELOCK 101"), std::string::npos);
}

// Every program answers --help and --version on standard output, and an
// unknown option with status 2, whatever the environment holds.
TEST(CollectionCommandLine, EveryProgramAnswersTheUsualOptions) {
    const fs::path out = fs::temp_directory_path() / ("zorblatt-help-" + std::to_string(::getpid()));
    auto run = [&](const std::string& name, const std::string& option, int& status) {
        status =
            run_process(fs::path(ZORBLATT_DISK_DIR) / name,
                        {{name, option}, {"ZORBLATT_CONSOLE=nothing-that-exists"}, {}, out, out.string() + ".err"});
        return read_file(out);
    };
    for (const char* name :
         {"zorblatt", "quizzard", "mazelock", "glittrix", "tintomat", "return", "eraser", "zilwok"}) {
        int status = -1;
        const std::string help = run(name, "--help", status);
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(help.rfind("Usage: " + std::string(name) + " [OPTION]...\n", 0), 0u) << help;
        EXPECT_NE(help.find("--headless"), std::string::npos) << name;
        EXPECT_NE(help.find("ZORBLATT_TRACE"), std::string::npos) << name;
        EXPECT_EQ(run(name, "--version", status).rfind(std::string(name) + " (ZORBLATT collection) ", 0), 0u);
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(run(name, "--frobnicate", status), "");
        EXPECT_EQ(status, 2) << name;
        EXPECT_EQ(read_file(out.string() + ".err"), std::string(name) + ": unrecognized option '--frobnicate'\nTry '" +
                                                        name + " --help' for more information.\n");
    }
    int status = -1;
    EXPECT_EQ(run("quizzard", "--list-programs", status),
              "zorblatt\nquizzard\nmazelock\nglittrix\ntintomat\nreturn\neraser\nzilwok\n");
    fs::remove(out);
    fs::remove(out.string() + ".err");
}

// A recording of the whole road: with every start by exec, each program
// goes on with the file of the one before, so it shows what one process shows.
TEST(CollectionRoad, ARecordingGoesOnAcrossExecStarts) {
    const std::vector<std::string> record = {"ZORBLATT_RECORD=OUT/road.gif"};
    const RoadRun inside("record-process", "process", RoadRun::Given::variables, record);
    const RoadRun exec("record-exec", "exec", RoadRun::Given::variables, record);
    ASSERT_EQ(inside.status, 0);
    ASSERT_EQ(exec.status, 0);
    const std::string a = inside.out("road.gif"), b = exec.out("road.gif");
    ASSERT_GT(b.size(), 1000u);
    // The same GIF but for the first image after each exec, which is drawn
    // whole; in one process it is only what changed. Both end alike and the
    // menu's part, at the start, is the same bytes.
    EXPECT_EQ(a.substr(0, 2000), b.substr(0, 2000));
    EXPECT_EQ(b.back(), ';');
    EXPECT_GT(b.size(), a.size() / 2);
    for (const auto& entry : fs::directory_iterator(exec.dir / "out"))
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
}

}  // namespace
