// An X server of the test's own (Xvfb, no window manager), for the window
// on a real display: started with a screen of w x h, DISPLAY set to it.
//
// Xvfb picks a free display number itself (-displayfd) and writes it in two
// writes, the number and then a newline; a reader that stops after the first
// closes the pipe under the second, and the server dies ("Cannot write
// display number"), leaving DISPLAY naming no server, or later another
// test's. So the whole line is read, and the server must still be running
// and be the one that answers on the display's socket before DISPLAY is set;
// otherwise it is stopped and started again.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace console {

class Xvfb {
public:
    // false when no Xvfb could be started. With fbdir, the server keeps its
    // screen in fbdir/Xvfb_screen0 (an XWD file).
    bool start(int w, int h, const std::string& fbdir = {}) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int display = launch(w, h, fbdir);
            if (display >= 0 && ours(display)) {
                ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
                return true;
            }
            const int status = stop();
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return false;  // no Xvfb to run
        }
        return false;
    }
    // Stops the server; how it ended (a waitpid status).
    int stop() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status_, 0);
        }
        pid_ = -1;
        ended_ = false;
        return status_;
    }
    ~Xvfb() { stop(); }

private:
    // Starts the server; its display number, or -1.
    int launch(int w, int h, const std::string& fbdir) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes takes its server with it
            if (::getppid() != parent) ::_exit(1);
            ::close(fds[0]);
            const int out = ::dup(fds[1]);  // without close-on-exec, for the server to write to
            const std::string fd = std::to_string(out);
            const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
            if (fbdir.empty())
                ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                         static_cast<char*>(nullptr));
            else
                ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-fbdir",
                         fbdir.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        status_ = 0;
        if (pid_ < 0) {
            ::close(fds[0]);
            return -1;
        }
        // The line up to its newline; the server closes its end after it.
        std::string line;
        while (line.find('\n') == std::string::npos && line.size() < 16) {
            pollfd p{fds[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, 30000);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        const std::size_t end = line.find('\n');
        if (end == std::string::npos || end == 0 || end > 6) return -1;
        int display = 0;
        for (std::size_t i = 0; i < end; ++i) {
            if (line[i] < '0' || line[i] > '9') return -1;
            display = display * 10 + (line[i] - '0');
        }
        return display;
    }

    // Whether our server is running and is the one that answers on the
    // display's socket (the peer's process id, from the kernel).
    bool ours(int display) {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, &status_, WNOHANG) != 0) {  // it ended
            ended_ = true;
            return false;
        }
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) return false;
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
        path.copy(at.sun_path, sizeof at.sun_path - 1);
        ucred peer{};
        socklen_t len = sizeof peer;
        const bool answered = ::connect(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
                              ::getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0;
        ::close(s);
        return answered && peer.pid == pid_;
    }

    pid_t pid_ = -1;
    bool ended_ = false;  // reaped already
    int status_ = 0;
};

}  // namespace console
