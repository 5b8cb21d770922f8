// Every program of the disk started where the host is unkind: from a folder
// that was deleted, from a folder it may not read, and with standard input,
// output and error closed. Each ends by itself with a status (a message
// where it has somewhere to say it), never by a signal.
#include "process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Place { deleted_folder, unreadable_folder, closed_streams };

struct Outcome {
    bool exited = false;  // by itself, not by a signal
    int status = -1;
    std::string err;  // what it wrote on standard output and error (the file mover says it there)
};

// Starts the program in `place` (a folder of its own under dir) and waits
// at most 20 s for it.
Outcome start(const fs::path& program, Place place, const fs::path& dir) {
    const fs::path here = dir / "here";
    fs::create_directories(here);
    const fs::path keys = dir / "empty.keys", err = dir / "err.txt";
    std::ofstream(keys).flush();
    fs::permissions(dir, fs::perms::all);  // the program may run as another user
    fs::permissions(keys, fs::perms::owner_all | fs::perms::others_read | fs::perms::group_read);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const std::string program_path = program.string(), name = program.filename().string();
    std::vector<std::string> env = {"ZORBLATT_CONSOLE=headless", "ZORBLATT_KEYS=" + keys.string(), "PATH=/usr/bin:/bin",
                                    "HOME=" + dir.string()};
    std::vector<char*> envp, argv = {const_cast<char*>(name.c_str()), nullptr};
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        if (::chdir(here.c_str()) != 0) ::_exit(120);
        if (place == Place::deleted_folder && ::rmdir(here.c_str()) != 0) ::_exit(121);
        if (place == Place::unreadable_folder) {
            ::chmod(here.c_str(), 0333);
            // Root reads every folder: the program runs as nobody then.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(122);
        }
        if (place == Place::closed_streams) {
            ::close(0);
            ::close(1);
            ::close(2);
        } else {
            ::dup2(err_fd, 1);
            ::dup2(err_fd, 2);
        }
        ::alarm(20);  // a hang ends by a signal, which the test sees
        ::execve(program_path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    Outcome o;
    int st = 0;
    if (pid > 0 && ::waitpid(pid, &st, 0) == pid && WIFEXITED(st)) {
        o.exited = true;
        o.status = WEXITSTATUS(st);
    }
    ::close(err_fd);
    o.err = test_support::read_file(err);
    ::chmod(here.c_str(), 0755);
    return o;
}

TEST(HostileStart, EveryProgramEndsWithAStatusNeverASignal) {
    std::vector<fs::path> programs;
    for (const auto& entry : fs::directory_iterator(ZORBLATT_DISK_DIR)) {
        std::error_code ec;
        const fs::path file = entry.path();
        if (fs::is_regular_file(file, ec) &&
            (fs::status(file, ec).permissions() & fs::perms::owner_exec) != fs::perms::none)
            programs.push_back(file);
    }
    ASSERT_GE(programs.size(), 6u);
    for (const fs::path& program : programs) {
        for (const Place place : {Place::deleted_folder, Place::unreadable_folder, Place::closed_streams}) {
            test_support::TempFolder dir("hostile");
            const Outcome o = start(program, place, dir.path());
            const std::string what =
                program.filename().string() + " in place " + std::to_string(static_cast<int>(place));
            ASSERT_TRUE(o.exited) << what << "\n" << o.err;
            EXPECT_LT(o.status, 120) << what << "\n" << o.err;  // not the test's own failures
            if (place == Place::deleted_folder) {
                EXPECT_EQ(o.status, 2) << what;
                EXPECT_NE(o.err.find("urrent folder"), std::string::npos) << what << "\n" << o.err;
                EXPECT_EQ(o.err.find("terminate"), std::string::npos) << what << "\n" << o.err;
            }
        }
    }
}

}  // namespace
