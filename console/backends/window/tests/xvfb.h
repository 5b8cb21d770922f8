// An X server of the test's own (Xvfb, no window manager), for the window
// on a real display: started with a screen of w x h, DISPLAY set to it.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace console {

class Xvfb {
public:
    // false when there is no Xvfb to start.
    bool start(int w, int h) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes takes its server with it
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buf[16] = {};
        const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
        ::close(fds[0]);
        if (n <= 0) return false;
        const std::string display(buf, static_cast<std::size_t>(n - (buf[n - 1] == '\n' ? 1 : 0)));
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
        return true;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

}  // namespace console
