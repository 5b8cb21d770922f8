// The program end to end: the built executable, headless, through the run
// contract's environment, with fixture pictures in its current directory.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace fixtures;

// Runs the program in f with a key script; the chain stops at the first
// program started, so the menu is checked alone. Returns the exit status.
int run_zorblatt_process(const Folder& f, const std::string& keys) {
    f.write("keys.txt", std::string_view(keys));
    // This list is the child's whole environment, since execve passes on nothing else, so settings
    // in the tester's shell cannot change a run. envp points into these strings, so they have to
    // outlive it.
    std::vector<std::string> env = {
        "ZORBLATT_CONSOLE=headless",
        "ZORBLATT_KEYS=" + (f.path() / "keys.txt").string(),
        "ZORBLATT_SCREEN=" + (f.path() / "screen").string(),
        "ZORBLATT_TRACE=" + (f.path() / "trace.txt").string(),
        "ZORBLATT_CHAIN=stop",
        "PATH=/usr/bin:/bin",
    };
    const std::string err = (f.path() / "stderr.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // 99 here and 98 after a failed execve keep set-up failures apart from the 0 the tests
        // expect. _exit leaves without running exit handlers or flushing stdio buffers copied from
        // the test process.
        if (::chdir(f.path().c_str()) != 0) ::_exit(99);
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) ::dup2(fd, 2);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = "zorblatt";
        char* argv[] = {arg0.data(), nullptr};
        ::execve(ZORBLATT_BINARY, argv, envp.data());
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program killed by a signal has no exit status and gives -1, so a crash fails the
    // comparison with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string title_tones() {
    std::string s;
    for (int hz = 4960; hz >= 560; hz -= 400) s += "tone " + std::to_string(hz) + " 1\n";
    return s;
}

TEST(ZorblattRunContract, FreshStartThenFChainsToMazelockWithMarkerSix) {
    Folder f;
    write_all(f);
    EXPECT_EQ(run_zorblatt_process(f, "<snap:menu>f"), 0) << f.text("stderr.txt");
    // The trace is compared whole, so an extra, missing or misplaced line fails as well.
    EXPECT_EQ(f.text("trace.txt"), "start zorblatt\n" + title_tones() + "chain mazelock\nexit 0\n");
    EXPECT_EQ(f.read("main.PAC").at(pictures::return_marker_offset), 6);
    EXPECT_TRUE(std::filesystem::exists(f.path() / "screen-menu.png"));
    EXPECT_TRUE(std::filesystem::exists(f.path() / "screen.png"));
}

// The trace has no tone lines here: with marker 6 the title is skipped, and PgDn moves on from 6
// to 7.
TEST(ZorblattRunContract, ReturnWithMarkerSixThenPgDnChainsToGlittrix) {
    Folder f;
    write_all(f, 6);
    EXPECT_EQ(run_zorblatt_process(f, "<PgDn>"), 0) << f.text("stderr.txt");
    EXPECT_EQ(f.text("trace.txt"), "start zorblatt\nchain glittrix\nexit 0\n");
    EXPECT_EQ(f.read("main.PAC").at(pictures::return_marker_offset), 7);
}

// The trace has no chain line, so the run ended because its keys ran out and not by starting
// another program.
TEST(ZorblattRunContract, IdleMenuEndsWhenTheScriptIsUsedUp) {
    Folder f;
    write_all(f, 2);
    EXPECT_EQ(run_zorblatt_process(f, "a<Down><wait:2000><Esc>"), 0) << f.text("stderr.txt");
    EXPECT_EQ(f.text("trace.txt"), "start zorblatt\nexit 0\n");
    EXPECT_EQ(f.read("main.PAC").at(pictures::return_marker_offset), 2);  // nothing written
}

}  // namespace
