#include "processes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace dos::host {

sigset_t held_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : held_signals) sigaddset(&set, s);
    return set;
}

bool interrupt_pending() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int s : held_signals)
        if (sigismember(&pending, s)) return true;
    return false;
}

void hold(Processes& processes, bool on) {
    if (on) {
        if (processes.hold_depth++ == 0) {
            sigset_t set = held_set();
            sigprocmask(SIG_BLOCK, &set, &processes.mask_before_hold);
        }
    } else if (processes.hold_depth > 0 && --processes.hold_depth == 0) {
        sigprocmask(SIG_SETMASK, &processes.mask_before_hold, nullptr);
    }
}

std::optional<std::string> environment(Files& files, const HostSetup& setup, std::string_view name) {
    std::string key = std::string(name) + "=";
    for (const std::string& v : setup.environment) {
        if (v.compare(0, key.size(), key) != 0) continue;
        std::string value = v.substr(key.size());
        if (name != "PATH") return value;
        // Host folders as DOS paths, in order. An empty entry (the current
        // folder to a host shell) and a folder DOS cannot name are left out.
        std::string dos_path;
        std::size_t pos = 0;
        while (pos <= value.size()) {
            std::size_t end = value.find(':', pos);
            if (end == std::string::npos) end = value.size();
            std::string folder = value.substr(pos, end - pos);
            pos = end + 1;
            if (folder.empty()) continue;
            if (auto d = dos_folder(files, setup.working_directory, folder)) {
                if (!dos_path.empty()) dos_path += ";";
                dos_path += *d;
            }
        }
        return dos_path;
    }
    return std::nullopt;
}

namespace {

// The program file to start, held open: a regular file reached without a
// link for it, executable, and changeable only by its owner, the running
// user or root. The checks are made on the open file, which is the one
// that is started.
int open_program(Files& files, const std::string& path, std::string& host_path) {
    int fd = open_regular(files, path, host_path);
    struct stat st;
    if (fd < 0) return -1;
    if (fstat(fd, &st) == 0 && (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
        (st.st_mode & S_IXUSR) != 0)
        return fd;
    close(fd);
    return -1;
}

}  // namespace

bool can_run(Files& files, const std::string& path) {
    std::string host_path;
    Fd program(open_program(files, path, host_path));
    return program.fd >= 0;
}

ProgramEnd run_program(Processes& processes, Files& files, const std::string& program, const std::string& tail) {
    const HostSetup& setup = processes.setup;
    ProgramEnd end;
    std::string host_path;
    Fd file(open_program(files, program, host_path));
    if (file.fd < 0) return end;
    sigset_t child_mask;
    sigprocmask(SIG_SETMASK, nullptr, &child_mask);
    if (processes.hold_depth > 0) child_mask = processes.mask_before_hold;
    for (int s : held_signals) sigdelset(&child_mask, s);
    std::vector<char*> argv = {host_path.data(), const_cast<char*>(tail.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& v : setup.environment) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    // The child reports through this pipe why it could not start; a start
    // closes the pipe without a word.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return end;
    // An interrupt while the child runs is the child's; ours waits for it.
    hold(processes, true);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int s : held_signals) sigaction(s, &standard, nullptr);
        sigprocmask(SIG_SETMASK, &child_mask, nullptr);
        if (chdir(setup.working_directory.c_str()) == 0 && (setup.input_fd == 0 || dup2(setup.input_fd, 0) == 0) &&
            (setup.output_fd == 1 || dup2(setup.output_fd, 1) == 1))
            fexecve(file.fd, argv.data(), envp.data());
        int e = errno;
        (void)!::write(report[1], &e, sizeof e);
        _exit(127);
    }
    close(report[1]);
    if (pid > 0) {
        int e = 0;
        ssize_t n;
        while ((n = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {}
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        end.started = n == 0;
        end.id = pid;
        end.killed = WIFSIGNALED(status);
        end.status = end.killed ? WTERMSIG(status) : WEXITSTATUS(status);
    }
    close(report[0]);
    hold(processes, false);
    return end;
}

}  // namespace dos::host
