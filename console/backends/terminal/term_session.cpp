/*
 * Lends a terminal to one Session at a time and gives it back on each handled way out. open saves
 * the settings into g_restore, enter sets raw input and arms the restore bytes, and restore or a
 * signal handler writes those bytes and puts the settings back. Signal handlers have no object to
 * work on, so that state is global and g_active says whether there is something to undo. Resizes
 * and continues are only noted in flags; a byte through a pipe wakes wait, and the take_ methods
 * then report them.
 */
#include "term_session.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace console::term {

namespace {

// What a signal handler needs to put the terminal back: all of it set up
// before the handlers are installed, and only read by them.
struct Restore {
    int in_fd = -1, out_fd = -1;
    termios saved{};
    char bytes[128] = {};
    std::size_t length = 0;
};
Restore g_restore;
std::atomic<bool> g_active{false};  // armed: a way out has something to put back
std::atomic<bool> g_taken{false};   // a session has the terminal
// A pipe to end the poll in wait: handlers write to [1] and wait reads [0]. It is made once and
// kept for later sessions; both ends are -1 if it could not be made.
int g_wake[2] = {-1, -1};
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The pipe does not block, so a handler cannot hang here. When it is full the write fails and
// nothing is lost, as the bytes already in it wake wait just as well.
void wake() {
    if (g_wake[1] >= 0) {
        const char b = 0;
        [[maybe_unused]] const auto n = ::write(g_wake[1], &b, 1);
    }
}

// Async-signal-safe: write and tcsetattr only.
void restore_now() {
    // The exchange lets just one caller do the work, so a signal during a normal restore does not
    // write the bytes twice. set_restore_bytes, which enter also calls, arms it again.
    if (!g_active.exchange(false)) return;
    std::size_t done = 0;
    while (done < g_restore.length) {
        const ssize_t n = ::write(g_restore.out_fd, g_restore.bytes + done, g_restore.length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Another failure ends only the writing; the saved settings still go back below.
            break;
        }
    }
    ::tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.saved);
}

void on_ending_signal(int sig) {
    const int saved_errno = errno;
    restore_now();
    // Installed with SA_RESETHAND and SA_NODEFER: this ends the process as
    // the signal would have.
    ::raise(sig);
    errno = saved_errno;
}

void on_resize(int) {
    const int saved_errno = errno;
    // The rest is left to normal code, which learns of it through take_resized. errno is kept
    // because the handler may run between a failed call and the check of its errno.
    g_resized = 1;
    wake();
    errno = saved_errno;
}

// SIGSTOP cannot be caught, so the process stops inside this handler and goes on from here when
// continued. The terminal is then in its saved state and disarmed until enter is called again.
void on_stop(int) {
    const int saved_errno = errno;
    restore_now();
    ::raise(SIGSTOP);
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    g_continued = 1;
    wake();
    errno = saved_errno;
}

}  // namespace

std::unique_ptr<Session> Session::open(int in_fd, int out_fd, std::string& error, bool keys_only) {
    if (!::isatty(in_fd) || (!keys_only && !::isatty(out_fd))) {
        error = "cannot use the terminal: standard input and output must be a terminal";
        return nullptr;
    }
    // Claimed before g_restore is touched, so a refused second open cannot overwrite the settings
    // the first session has to put back.
    if (g_taken.exchange(true)) {
        error = "the terminal is already in use by another terminal back-end";
        return nullptr;
    }
    if (::tcgetattr(in_fd, &g_restore.saved) != 0) {
        error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        g_taken = false;
        return nullptr;
    }
    g_restore.in_fd = in_fd;
    g_restore.out_fd = out_fd;
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    // Signals noted for an earlier session do not count for this one.
    g_resized = 0;
    g_continued = 0;
    return std::unique_ptr<Session>(new Session(in_fd, out_fd, keys_only));
}

Session::~Session() {
    // Put back before the claim is given up; otherwise the next open could save the raw settings
    // as the ones to return to.
    restore();
    g_taken = false;
}

void Session::enter(std::string_view start_bytes, std::string_view restore_bytes) {
    // Built from the saved settings, not the current ones, so entering again after a stop gives
    // the same result.
    termios raw = g_restore.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    // In keys_only mode output processing stays on, so a plain newline still returns to the first
    // column.
    if (!keys_only_) raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // A read returns as soon as there is one byte, with no timer.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(in_fd_, TCSANOW, &raw);
    set_restore_bytes(restore_bytes);
    write(start_bytes);
}

void Session::set_restore_bytes(std::string_view bytes) {
    // Disarmed while the buffer changes, so that a handler never writes a mixture of old and new
    // bytes. Bytes past the 128th are cut off.
    g_active.store(false);
    g_restore.length = std::min(bytes.size(), sizeof g_restore.bytes);
    std::memcpy(g_restore.bytes, bytes.data(), g_restore.length);
    g_active.store(true);
}

void Session::install_signals() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_ending_signal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int sig : ending_signals) ::sigaction(sig, &sa, nullptr);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_resize;
    ::sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = on_stop;
    ::sigaction(SIGTSTP, &sa, nullptr);
    sa.sa_handler = on_continue;
    ::sigaction(SIGCONT, &sa, nullptr);
    // A terminal that went away must not end the program by SIGPIPE.
    sa.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &sa, nullptr);
    signals_ = true;
}

void Session::restore() {
    if (g_active.load()) {
        // Let everything written before reach the terminal first.
        ::tcdrain(out_fd_);
        restore_now();
        ::tcsetattr(in_fd_, TCSADRAIN, &g_restore.saved);
    }
    if (!signals_) return;
    signals_ = false;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = SIG_DFL;
    for (const int sig : ending_signals) ::sigaction(sig, &sa, nullptr);
    for (const int sig : {SIGWINCH, SIGTSTP, SIGCONT}) ::sigaction(sig, &sa, nullptr);
}

bool Session::write(std::string_view s) const { return write_all(out_fd_, s); }

bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor that is full: wait up to 100 ms for room, then try again,
            // however often it takes.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

// Makes at most one successful read, of up to 4096 bytes, so a caller that wants everything
// repeats it until 0. `most` must be above 0, since a read of no bytes would look like the end.
long read_now(int fd, std::string& into, std::size_t most) {
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
        const ssize_t n = ::read(fd, buf, std::min(most, sizeof buf));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        into.append(buf, static_cast<std::size_t>(n));
        return n;
    }
}

void Session::wait(Clock::time_point deadline) const {
    pollfd p[2] = {{in_fd_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    const auto now = Clock::now();
    int timeout = 0;
    if (deadline > now) {
        // Rounded up: with 0.4 ms left, rounding down would give 0 and a calling loop would spin
        // until the deadline.
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    }
    ::poll(p, g_wake[0] >= 0 ? 2 : 1, timeout);
    if (g_wake[0] >= 0 && (p[1].revents & POLLIN)) {
        char drain[64];
        while (::read(g_wake[0], drain, sizeof drain) > 0) {}
    }
}

bool Session::take_resized() {
    if (!g_resized) return false;
    // Cleared before the caller acts, so a resize that comes during its work is reported next
    // time. Several signals between two calls count as one.
    g_resized = 0;
    return true;
}

bool Session::take_continued() {
    if (!g_continued) return false;
    g_continued = 0;
    return true;
}

std::optional<Session::Size> Session::size() const {
    winsize ws{};
    if (::ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
    Size s{ws.ws_col, ws.ws_row, 0, 0};
    // Whole pixels per cell, rounded down: 1283 pixels over 80 columns give 16.
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        s.cell_px_w = ws.ws_xpixel / ws.ws_col;
        s.cell_px_h = ws.ws_ypixel / ws.ws_row;
    }
    return s;
}

}  // namespace console::term
