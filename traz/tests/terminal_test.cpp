// The built file mover on a pseudo terminal: type-ahead is thrown away, the
// reply is read raw without echo, Ctrl-C is a key and not a signal, and the
// terminal is left as it was found.
#include "drives.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>

#include <gmock/gmock.h>

namespace {

using traz_test::Drives;
using Files = std::map<std::string, std::string>;

struct Session {
    int master = -1;
    pid_t pid = -1;
    std::string seen;
    bool timed_out = false;

    Session(const Drives& drives, const std::vector<std::string>& args, const std::string& typeahead) {
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        termios t{};
        tcgetattr(slave, &t);
        t.c_oflag &= static_cast<tcflag_t>(~OPOST);  // output as the program writes it
        tcsetattr(slave, TCSANOW, &t);
        if (!typeahead.empty() && write(master, typeahead.data(), typeahead.size()) < 0)
            throw std::runtime_error("write");
        dos::HostSetup s = drives.setup();
        std::vector<std::string> env = s.environment;
        std::vector<char*> envp, argv = {const_cast<char*>(TRAZ_BINARY)};
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> a = args;
        for (auto& x : a) argv.push_back(x.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, slave, 0);
        posix_spawn_file_actions_adddup2(&actions, slave, 1);
        posix_spawn_file_actions_addchdir_np(&actions, s.working_directory.c_str());
        int r = posix_spawn(&pid, TRAZ_BINARY, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(slave);
        if (r != 0) throw std::runtime_error("spawn");
    }
    ~Session() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(master);
    }
    // Reads until the text has been seen or the program is gone; the
    // time limit only keeps a broken program from hanging the suite.
    bool wait_for(const std::string& text) {
        while (seen.find(text) == std::string::npos) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) {
                timed_out = true;
                return false;
            }
            char buffer[256];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    void type(const std::string& keys) {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    int finish() {
        wait_for("\x01never");              // drain until the program closes the terminal
        if (timed_out) kill(pid, SIGKILL);  // stuck: fail the test, do not hang it
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

TEST(TrazTerminal, Replies) {
    struct Case {
        const char* name;
        std::string typeahead, reply;
        std::string answer;  // what follows the question
        int exit;
        Files after;
    };
    const Case cases[] = {
        {"TypeAheadThrownAway", "y", "n", "N\r\n", 0, {{"c/a.txt", "A"}}},
        {"YesWithoutEnter", "", "y", "Y\r\nMoving ... Done\r\n", 0, {{"c/sub/a.txt", "A"}}},
        {"CtrlCIsAKey", "", "\x03", "^C\r\n", 1, {{"c/a.txt", "A"}}},
        {"CursorKeySkipped", "", "\x1b[Dy", "Y\r\nMoving ... Done\r\n", 0, {{"c/sub/a.txt", "A"}}},
        {"EscIsNo", "", "\x1b", "N\r\n", 0, {{"c/a.txt", "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drives drives;
        drives.put("c/a.txt", "A");
        drives.dir("c/sub");
        Session s(drives, {"-v", "a.txt", "sub"}, c.typeahead);
        const std::string question = "Move A.TXT --> SUB\\A.TXT? [y/n/!]: ";
        ASSERT_TRUE(s.wait_for(question)) << s.seen;
        s.type(c.reply);
        int status = s.finish();
        EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal";
        EXPECT_EQ(WEXITSTATUS(status), c.exit);
        // Nothing typed is echoed: after the question only the program's answer.
        EXPECT_EQ(s.seen.substr(s.seen.find(question) + question.size()), c.answer);
        EXPECT_EQ(drives.files(), c.after);
        termios t{};
        ASSERT_EQ(tcgetattr(s.master, &t), 0);
        EXPECT_TRUE((t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG)) << "terminal left raw";
    }
}

// A signal from outside while the question waits ends the program at once,
// with the terminal as it was and nothing moved.
TEST(TrazTerminal, SignalAtTheQuestion) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Drives drives;
        drives.put("c/a.txt", "A");
        drives.dir("c/sub");
        Session s(drives, {"-v", "a.txt", "sub"}, "");
        ASSERT_TRUE(s.wait_for("? [y/n/!]: ")) << s.seen;
        kill(s.pid, signal);
        int status = s.finish();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(drives.files(), (Files{{"c/a.txt", "A"}}));
        termios t{};
        ASSERT_EQ(tcgetattr(s.master, &t), 0);
        EXPECT_TRUE((t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG)) << "terminal left raw";
    }
}

}  // namespace
