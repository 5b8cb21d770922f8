// The terminal's set-up and restore while a back-end runs on it: its
// settings saved and raw keys set (Ctrl-C and the rest are keys, as on the
// PC), the bytes that put its screen back, and the signals. Every way out
// puts the terminal back as it was found: the back-end's end, each signal
// that ends the process, and a stop (SIGTSTP), after which SIGCONT is
// noted so the back-end can set the terminal up again. SIGKILL cannot be
// caught: then `reset` puts the terminal back. One session at a time.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace console::term {

class Session {
public:
    using Clock = std::chrono::steady_clock;

    // Takes the terminal on in_fd and out_fd and saves its settings, changing
    // nothing yet; nullptr with the reason in `error` when they are not a
    // terminal or another session has it. keys_only: only in_fd need be a
    // terminal, and its output settings stay as they are (the line mode,
    // whose lines may go to a pipe).
    static std::unique_ptr<Session> open(int in_fd, int out_fd, std::string& error, bool keys_only = false);
    ~Session();  // restore()
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Raw keys, then start_bytes written (the alternate screen, say); a way
    // out writes restore_bytes (at most 128) before the saved settings go back.
    void enter(std::string_view start_bytes, std::string_view restore_bytes);
    // What a way out writes, set anew.
    void set_restore_bytes(std::string_view restore_bytes);
    // The handlers of the ending signals, SIGTSTP, SIGCONT, SIGWINCH; SIGPIPE ignored.
    void install_signals();
    // Writes the restore bytes after everything written before, puts back the
    // saved settings and the default signal handlers. Safe to call again.
    void restore();

    // All of the bytes, unless the terminal is gone.
    bool write(std::string_view bytes) const;
    // Waits for input or a signal until the deadline (or not at all).
    void wait(Clock::time_point deadline) const;
    // A SIGWINCH, or a SIGCONT after a stop, came since the last call.
    bool take_resized();
    bool take_continued();

    struct Size {
        int cols = 0, rows = 0;
        int cell_px_w = 0, cell_px_h = 0;  // 0: not said
    };
    // The terminal's size as it says it, if it does.
    std::optional<Size> size() const;

    int in_fd() const { return in_fd_; }
    int out_fd() const { return out_fd_; }

private:
    Session(int in_fd, int out_fd, bool keys_only) : in_fd_(in_fd), out_fd_(out_fd), keys_only_(keys_only) {}
    int in_fd_, out_fd_;
    bool keys_only_;
    bool signals_ = false;
};

// Writes all of the bytes to fd, waiting where it is full; false when it
// takes no more (a terminal gone, a pipe nobody reads).
bool write_all(int fd, std::string_view bytes);

// Reads what fd holds now, at most `most` bytes, onto the end of `into`,
// without waiting: the count read (0: nothing yet), or -1 at its end (a
// terminal gone, a pipe closed).
long read_now(int fd, std::string& into, std::size_t most);

}  // namespace console::term
