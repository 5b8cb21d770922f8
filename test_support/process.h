// A program run as a process of its own, for tests that go through a real
// executable, and the files it leaves.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support {

// A file's bytes; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How a program is run.
struct ProcessRun {
    std::vector<std::string> args;            // its arguments, its own name first
    std::vector<std::string> env;             // its whole environment
    std::filesystem::path working_directory;  // empty: the test's own
    std::filesystem::path out, err;           // files its standard output and error replace; empty: the test's own
};

// Runs the program and waits for it: its exit status, or -1 when it could
// not start or a signal ended it.
inline int run_process(const std::filesystem::path& program, const ProcessRun& run) {
    std::vector<std::string> args = run.args, env = run.env;
    if (args.empty()) args.push_back(program.filename().string());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    if (!run.working_directory.empty()) ::posix_spawn_file_actions_addchdir_np(&files, run.working_directory.c_str());
    if (!run.out.empty())
        ::posix_spawn_file_actions_addopen(&files, 1, run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!run.err.empty())
        ::posix_spawn_file_actions_addopen(&files, 2, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int status = -1, st = 0;
    if (::posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data()) == 0 &&
        ::waitpid(pid, &st, 0) == pid && WIFEXITED(st)) {
        status = WEXITSTATUS(st);
    }
    ::posix_spawn_file_actions_destroy(&files);
    return status;
}

}  // namespace test_support
