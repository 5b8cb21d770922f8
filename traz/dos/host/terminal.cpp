#include "terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace dos::host {
namespace {

volatile sig_atomic_t noted_signal = 0;
extern "C" void note_signal(int s) { noted_signal = s; }

// The terminal goes raw (no echo, no line editing, Ctrl-C a key and no
// signal) when the keyboard is flushed before a question, just before the
// flush, so that a key typed while the question is written is neither
// echoed nor lost; it goes back as it was once the reply is read.
void enter_raw(Terminal& terminal, bool flush) {
    const int fd = terminal.input_fd;
    if (terminal.raw) {
        if (flush) tcflush(fd, TCIFLUSH);
        return;
    }
    if (tcgetattr(fd, &terminal.cooked) != 0) return;
    termios raw = terminal.cooked;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A signal from outside while the terminal is raw puts it back first.
    struct sigaction note {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    noted_signal = 0;
    for (std::size_t i = 0; i < held_count; ++i) sigaction(held_signals[i], &note, &terminal.old_actions[i]);
    tcsetattr(fd, TCSANOW, &raw);
    // A flush on setting the mode (TCSAFLUSH) drops only the bytes the line
    // discipline holds already; tcflush also drops those still on their way
    // from the terminal, which are type-ahead too.
    if (flush) tcflush(fd, TCIFLUSH);
    terminal.raw = true;
}

void leave_raw(Terminal& terminal) {
    if (!terminal.raw) return;
    tcsetattr(terminal.input_fd, TCSANOW, &terminal.cooked);
    for (std::size_t i = 0; i < held_count; ++i) sigaction(held_signals[i], &terminal.old_actions[i], nullptr);
    terminal.raw = false;
    if (int s = noted_signal; s != 0) {
        noted_signal = 0;
        raise(s);
    }
}

}  // namespace

void flush_keyboard(Terminal& terminal) {
    if (isatty(terminal.input_fd)) enter_raw(terminal, true);
}

int read_reply_key(Terminal& terminal) {
    const int fd = terminal.input_fd;
    if (isatty(fd)) {
        enter_raw(terminal, false);
        int key = end_of_input;
        // The signals that end the wait reach their handler only inside
        // ppoll, so one that comes between the check and the wait is not
        // slept through until the next key.
        sigset_t held = held_set(), open;
        sigprocmask(SIG_BLOCK, &held, &open);
        while (noted_signal == 0 && key == end_of_input) {
            pollfd ready{fd, POLLIN, 0};
            if (ppoll(&ready, 1, nullptr, &open) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            unsigned char buffer[32];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            key = first_key(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n)));
        }
        sigprocmask(SIG_SETMASK, &open, nullptr);
        leave_raw(terminal);
        return key;
    }
    // A byte stream: NUL, the first byte of an extended key, is passed over.
    while (true) {
        unsigned char c;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n == 1 && c == 0) continue;
        return n == 1 ? c : end_of_input;
    }
}

void write_text(const Terminal& terminal, std::string_view text) {
    write_all(terminal.output_fd, text.data(), text.size());
}

}  // namespace dos::host
