#include "processes.h"

#include <spawn.h>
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

std::optional<std::string> environment(const Files& files, const HostSetup& setup, std::string_view name) {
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

bool can_run(const Files& files, const std::string& path) {
    Entry entry;
    if (find_file(files, path, entry) != ok) return false;
    const struct stat& st = entry.st;
    return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (st.st_mode & S_IXUSR) != 0;
}

int run_program(Processes& processes, const Files& files, const std::string& program, const std::string& tail) {
    const HostSetup& setup = processes.setup;
    Entry entry;
    if (find_file(files, program, entry) != ok) return -1;
    sigset_t child_mask;
    sigprocmask(SIG_SETMASK, nullptr, &child_mask);
    if (processes.hold_depth > 0) child_mask = processes.mask_before_hold;
    for (int s : held_signals) sigdelset(&child_mask, s);
    sigset_t defaults = held_set();
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attributes, &child_mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, setup.working_directory.c_str());
    if (setup.input_fd != 0) posix_spawn_file_actions_adddup2(&actions, setup.input_fd, 0);
    if (setup.output_fd != 1) posix_spawn_file_actions_adddup2(&actions, setup.output_fd, 1);
    std::vector<char*> argv = {entry.path.data(), const_cast<char*>(tail.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& v : setup.environment) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    // An interrupt while the child runs is the child's; ours waits for it.
    hold(processes, true);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, entry.path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    int status = -1;
    if (spawned == 0) {
        int raw_status = 0;
        while (waitpid(pid, &raw_status, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(raw_status) ? WEXITSTATUS(raw_status) : 128 + WTERMSIG(raw_status);
    }
    hold(processes, false);
    return status;
}

}  // namespace dos::host
