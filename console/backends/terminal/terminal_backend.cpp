#include "terminal_backend.h"

#include "keyscript.h"
#include "pacer.h"
#include "term_input.h"
#include "term_pixels.h"
#include "term_prompt.h"
#include "term_screen.h"

#include <console_keys>

#ifdef ZORBLATT_HAVE_SDL_AUDIO
#include "speaker_stream.h"
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal gets to answer the questions asked at the start.
constexpr int answer_wait_ms = 300;
// Pictures drawn in pixels follow the program at most this often.
constexpr auto picture_interval = std::chrono::milliseconds(50);

constexpr const char* enter_sequence =
    "\x1b[?1049h"  // the alternate screen
    "\x1b[?7l"     // no wrapping at the last column
    "\x1b[?25l"    // the cursor hidden until a frame shows it
    "\x1b[0m\x1b[2J";

// ---------------------------------------------------------------- signals
//
// What a signal handler needs to put the terminal back: all of it set up
// before the handlers are installed, and only read by them.

struct Restore {
    int in_fd = -1, out_fd = -1;
    termios saved{};
    char bytes[128] = {};
    std::size_t length = 0;
};
Restore g_restore;
std::atomic<bool> g_active{false};
int g_wake[2] = {-1, -1};
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void wake() {
    if (g_wake[1] >= 0) {
        const char b = 0;
        [[maybe_unused]] const auto n = ::write(g_wake[1], &b, 1);
    }
}

// Async-signal-safe: write and tcsetattr only.
void restore_now() {
    if (!g_active.exchange(false)) return;
    std::size_t done = 0;
    while (done < g_restore.length) {
        const ssize_t n = ::write(g_restore.out_fd, g_restore.bytes + done, g_restore.length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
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
    g_resized = 1;
    wake();
    errno = saved_errno;
}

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

bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the back-end

class TerminalBackend final : public Backend {
public:
    static std::unique_ptr<TerminalBackend> open(const TerminalOptions& options);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    bool realtime() const override { return true; }
    bool draws_cursor() const override { return true; }
    void present(const Frame& frame, bool changed, double now_ms) override;
    void speaker(double at_ms, float hz) override;
    void poll_input(InputSink& sink) override;
    bool input_exhausted() const override { return false; }
    void sleep_until(double now_ms) override;
    void start_program(std::string_view name) override;
    void finish(double now_ms) override;

private:
    explicit TerminalBackend(const TerminalOptions& options) : options_(options) {}
    bool set_up();
    void enter_terminal();
    void ask_terminal();
    void restore();
    void read_input();
    void handle_input();
    void handle(const term::InputEvent& e);
    void service_signals();
    void query_size();
    void redraw();
    void arm_restore();
    std::string picture_bytes();
    void overlay_prompt(term::Grid& g) const;
    // Waits for input or a signal until the deadline (or not at all).
    void wait_events(Clock::time_point deadline);
    Clock::time_point input_deadline() const;

    TerminalOptions options_;
    term::ColourDepth depth_ = term::ColourDepth::ansi16;
    bool set_up_ = false;
    bool finished_ = false;

    // The terminal's answers.
    bool keyboard_protocol_ = false;
    bool sixel_ = false;
    bool kitty_graphics_ = false;
    bool answered_ = false;
    int cell_px_w_ = 0, cell_px_h_ = 0;  // a cell's size in pixels; 0: unknown

    // Graphics modes as pixels, where the terminal draws them.
    enum class Pixels { none, sixel, protocol };
    Pixels pixels_ = Pixels::none;
    bool picture_shown_ = false;   // an image stands on the screen
    bool picture_dirty_ = false;   // the frame changed since it was drawn
    Clock::time_point last_picture_{};

    // Display.
    int term_w_ = 80, term_h_ = 25;
    Frame frame_;
    bool have_frame_ = false;
    bool dirty_ = true;
    bool too_small_ = false;
    term::Grid shown_;
    term::Pen pen_;
    term::CursorState cursor_;

    // Input.
    std::string inbuf_;
    Clock::time_point last_input_{};
    term::KeyPrompt prompt_;
    bool fit_ = true;  // graphics modes scaled to fit, else at their smallest

    // Real time, the keys waiting for the program, the close.
    Pacer pacer_;

#ifdef ZORBLATT_HAVE_SDL_AUDIO
    std::unique_ptr<SpeakerStream> sound_;  // none: silent
#endif
};

std::unique_ptr<TerminalBackend> TerminalBackend::open(const TerminalOptions& options) {
    if (!::isatty(options.in_fd) || !::isatty(options.out_fd)) {
        std::fprintf(stderr, "the terminal back-end needs a terminal on standard input and output\n");
        return nullptr;
    }
    if (g_active.load()) {
        std::fprintf(stderr, "the terminal is already in use by another terminal back-end\n");
        return nullptr;
    }
    std::unique_ptr<TerminalBackend> b(new TerminalBackend(options));
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    // Opened before the terminal is set up, so that nothing the sound
    // libraries do at the start comes between the two.
    if (options.sound) b->sound_ = SpeakerStream::open(options.mute, 50);
#endif
    if (!b->set_up()) return nullptr;
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (b->sound_) b->sound_->start();
#endif
    return b;
}

TerminalBackend::~TerminalBackend() { restore(); }

bool TerminalBackend::set_up() {
    depth_ = term::colour_depth(options_.colorterm, options_.term);
    if (::tcgetattr(options_.in_fd, &g_restore.saved) != 0) {
        std::fprintf(stderr, "cannot read the terminal's settings: %s\n", std::strerror(errno));
        return false;
    }
    g_restore.in_fd = options_.in_fd;
    g_restore.out_fd = options_.out_fd;
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wake[0] = g_wake[1] = -1;
    }
    enter_terminal();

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

    query_size();
    if (options_.ask_terminal) ask_terminal();
    set_up_ = true;
    pacer_.restart();
    return true;
}

// Raw keys (Ctrl-C and the rest are keys, as on the PC), the alternate
// screen, and the keyboard protocol when the terminal offers it.
void TerminalBackend::enter_terminal() {
    termios raw = g_restore.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(options_.in_fd, TCSANOW, &raw);
    arm_restore();
    std::string start = enter_sequence;
    if (keyboard_protocol_) start += "\x1b[>1u";
    write_all(options_.out_fd, start);
    shown_ = term::Grid();
    pen_ = term::Pen();
    cursor_ = term::CursorState();
    picture_shown_ = false;
    picture_dirty_ = true;
    dirty_ = true;
}

// What a way out writes to put the terminal back, for the signal handlers.
void TerminalBackend::arm_restore() {
    std::string restore_bytes;
    if (pixels_ == Pixels::protocol) restore_bytes += term::protocol_delete;
    if (keyboard_protocol_) restore_bytes += "\x1b[<u";
    restore_bytes += "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
    g_active.store(false);
    std::memcpy(g_restore.bytes, restore_bytes.data(), std::min(restore_bytes.size(), sizeof g_restore.bytes));
    g_restore.length = std::min(restore_bytes.size(), sizeof g_restore.bytes);
    g_active.store(true);
}

// Asks which protocols the terminal offers: the keyboard protocol, the
// graphics protocol and the cell size in pixels, then the device attributes
// (which every terminal answers, after the others, and which name sixel).
void TerminalBackend::ask_terminal() {
    std::string q = "\x1b[?u";
    // The Linux console prints what it does not understand of these.
    if (options_.term.rfind("linux", 0) != 0) q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t";
    q += "\x1b[c";
    write_all(options_.out_fd, q);
    const auto give_up = Clock::now() + std::chrono::milliseconds(answer_wait_ms);
    while (!answered_ && Clock::now() < give_up) {
        wait_events(give_up);
        read_input();
        handle_input();
    }
    if (kitty_graphics_) {
        pixels_ = Pixels::protocol;
    } else if (sixel_ && cell_px_w_ > 0 && cell_px_h_ > 0) {
        pixels_ = Pixels::sixel;
    }
    // The keyboard protocol on, and off again on every way out.
    if (keyboard_protocol_) write_all(options_.out_fd, "\x1b[>1u");
    arm_restore();
}

void TerminalBackend::restore() {
    if (g_active.load()) {
        // Let everything written before reach the terminal first.
        ::tcdrain(options_.out_fd);
        restore_now();
        ::tcsetattr(options_.in_fd, TCSADRAIN, &g_restore.saved);
    }
    if (!set_up_) return;
    set_up_ = false;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = SIG_DFL;
    for (const int sig : ending_signals) ::sigaction(sig, &sa, nullptr);
    for (const int sig : {SIGWINCH, SIGTSTP, SIGCONT}) ::sigaction(sig, &sa, nullptr);
}

void TerminalBackend::query_size() {
    winsize ws{};
    if (::ioctl(options_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        term_w_ = ws.ws_col;
        term_h_ = ws.ws_row;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
            cell_px_w_ = ws.ws_xpixel / ws.ws_col;
            cell_px_h_ = ws.ws_ypixel / ws.ws_row;
        }
    }
}

// ---------------------------------------------------------------- input

void TerminalBackend::read_input() {
    char buf[4096];
    for (;;) {
        pollfd p{options_.in_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
        const ssize_t n = ::read(options_.in_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The terminal is gone: the program ends as if its window closed.
            pacer_.close();
            return;
        }
        inbuf_.append(buf, static_cast<std::size_t>(n));
        last_input_ = Clock::now();
        if (static_cast<std::size_t>(n) < sizeof buf) return;
    }
}

Clock::time_point TerminalBackend::input_deadline() const {
    return last_input_ + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double, std::milli>(options_.escape_timeout_ms));
}

void TerminalBackend::handle_input() {
    if (inbuf_.empty()) return;
    const bool flush = Clock::now() >= input_deadline();
    const term::ParsedInput parsed = term::parse_input(inbuf_, flush);
    inbuf_.erase(0, parsed.used);
    for (const auto& e : parsed.events) handle(e);
}

void TerminalBackend::handle(const term::InputEvent& e) {
    using Kind = term::InputEvent::Kind;
    switch (e.kind) {
        case Kind::device_attributes:
            answered_ = true;
            for (const int p : e.params) sixel_ = sixel_ || p == 4;
            return;
        case Kind::keyboard_flags: keyboard_protocol_ = !answered_ || keyboard_protocol_; return;
        case Kind::graphics_reply: kitty_graphics_ = kitty_graphics_ || e.text == "OK"; return;
        case Kind::cell_size:
            if (e.params.size() == 2 && e.params[0] > 0 && e.params[1] > 0 && e.params[0] < 1000 && e.params[1] < 1000) {
                cell_px_h_ = e.params[0];
                cell_px_w_ = e.params[1];
            }
            return;
        case Kind::key: break;
    }
    const term::KeyPrompt::Step step = prompt_.press(e.key);
    if (step.redraw) dirty_ = true;
    using Do = term::KeyPrompt::Step::Do;
    switch (step.what) {
        case Do::type: pacer_.add_key(step.key); break;
        case Do::leave: pacer_.close(); break;
        case Do::zoom: fit_ = !fit_; break;
        case Do::nothing: break;
    }
}

void TerminalBackend::poll_input(InputSink& sink) {
    service_signals();
    read_input();
    handle_input();
    pacer_.deliver(sink);
}

void TerminalBackend::wait_events(Clock::time_point deadline) {
    pollfd p[2] = {{options_.in_fd, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    const auto now = Clock::now();
    int timeout = 0;
    if (deadline > now) {
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    }
    ::poll(p, g_wake[0] >= 0 ? 2 : 1, timeout);
    if (g_wake[0] >= 0 && (p[1].revents & POLLIN)) {
        char drain[64];
        while (::read(g_wake[0], drain, sizeof drain) > 0) {
        }
    }
}

void TerminalBackend::service_signals() {
    if (g_continued) {
        g_continued = 0;
        if (!finished_) enter_terminal();
    }
    if (g_resized) {
        g_resized = 0;
        const int w = term_w_, h = term_h_;
        query_size();
        if (w != term_w_ || h != term_h_) {
            shown_ = term::Grid();
            picture_dirty_ = true;
            dirty_ = true;
        }
    }
}

// ---------------------------------------------------------------- display

void TerminalBackend::present(const Frame& frame, bool changed, double now_ms) {
    (void)now_ms;
    if (finished_) return;
    service_signals();
    const bool new_frame = !have_frame_ || changed || frame.width != frame_.width || frame.cells != frame_.cells ||
                           frame.cursor != frame_.cursor || frame.border != frame_.border || frame.columns != frame_.columns;
    if (new_frame) {
        frame_ = frame;
        have_frame_ = true;
        dirty_ = true;
        picture_dirty_ = true;
    }
    if (dirty_) redraw();
}

void TerminalBackend::overlay_prompt(term::Grid& g) const {
    if (!prompt_.open() || g.h == 0) return;
    const std::string line = prompt_.line();
    const int y = g.h - 1;
    for (int x = 0; x < g.w; ++x) {
        const char ch = x < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(x)] : ' ';
        g.at(x, y) = {static_cast<char32_t>(static_cast<unsigned char>(ch)), 15, 1, false};
    }
}

void TerminalBackend::redraw() {
    dirty_ = false;
    if (!have_frame_) return;
    const term::Layout layout = term::layout_for(frame_, term_w_, term_h_, fit_ ? 4 : 1);
    too_small_ = !layout.fits;
    const bool as_picture = pixels_ != Pixels::none && layout.fits && frame_.cells.empty();
    term::Grid g;
    term::CursorState cursor;
    std::string out;
    if (picture_shown_ && !as_picture) {
        // Back to cells: every one is written over what the image left.
        if (pixels_ == Pixels::protocol) out += term::protocol_delete;
        picture_shown_ = false;
        shown_ = term::Grid();
    }
    if (as_picture) {
        // The cells under the picture in the border colour; the picture on them.
        const std::uint8_t border = frame_.border & 15;
        g = term::Grid(term_w_, term_h_, term::Cell{U' ', border, border, false});
    } else if (layout.fits) {
        g = term::compose(frame_, layout, term_w_, term_h_);
        cursor = term::cursor_for(frame_, layout);
    } else {
        g = term::Grid(term_w_, term_h_, term::Cell{U' ', 7, 0, false});
        const std::string msg = "This terminal is " + std::to_string(term_w_) + "x" + std::to_string(term_h_) +
                                "; the screen needs " + std::to_string(layout.need_w) + "x" +
                                std::to_string(layout.need_h) + ". Make it larger (Ctrl-] q leaves).";
        for (int x = 0; x < term_w_ && x < static_cast<int>(msg.size()); ++x) {
            g.at(x, 0).ch = static_cast<char32_t>(static_cast<unsigned char>(msg[static_cast<std::size_t>(x)]));
        }
    }
    overlay_prompt(g);
    if (prompt_.open()) cursor = {};
    if (shown_.w == 0) out += "\x1b[0m\x1b[2J", pen_ = term::Pen();
    const bool cleared = shown_.w != g.w || shown_.h != g.h;
    out += term::update(shown_, g, depth_, pen_, cursor_, cursor);
    if (as_picture && (picture_dirty_ || cleared || !picture_shown_)) {
        if (Clock::now() - last_picture_ >= picture_interval) {
            out += picture_bytes();
            picture_dirty_ = false;
            picture_shown_ = true;
            last_picture_ = Clock::now();
        } else {
            dirty_ = true;  // drawn at a later frame, so the last picture is never lost
        }
    }
    if (!out.empty()) write_all(options_.out_fd, out);
    shown_ = std::move(g);
    cursor_ = cursor;
}

// The frame as a picture, centred in the terminal above its last row
// (which an image touching it could scroll, and which the prompt uses).
std::string TerminalBackend::picture_bytes() {
    const int rows_free = std::max(1, term_h_ - 1);
    std::string out;
    auto place = [&](int col, int row) {
        out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
    };
    if (pixels_ == Pixels::sixel) {
        const term::PixelSize size = term::picture_pixels(term_w_ * cell_px_w_, rows_free * cell_px_h_);
        const int cols = (size.w + cell_px_w_ - 1) / cell_px_w_, rows = (size.h + cell_px_h_ - 1) / cell_px_h_;
        place((term_w_ - cols) / 2, (rows_free - rows) / 2);
        out += term::sixel_image(frame_, size.w, size.h);
        return out;
    }
    // The terminal scales the image to the cells given: 4:3 in cells of
    // their known shape, else of the usual one (twice as high as wide).
    const double cell_aspect = cell_px_w_ > 0 && cell_px_h_ > 0 ? static_cast<double>(cell_px_h_) / cell_px_w_ : 2.0;
    int rows = rows_free;
    int cols = static_cast<int>(rows * cell_aspect * 4.0 / 3.0);
    if (cols > term_w_) {
        cols = term_w_;
        rows = std::max(1, static_cast<int>(cols * 3.0 / 4.0 / cell_aspect));
    }
    place((term_w_ - cols) / 2, (rows_free - rows) / 2);
    out += term::protocol_image(frame_, cols, rows);
    return out;
}

// ---------------------------------------------------------------- sound and time

void TerminalBackend::speaker(double at_ms, float hz) {
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (sound_) sound_->speaker(at_ms, hz);
#else
    (void)at_ms;
    (void)hz;
#endif
}

void TerminalBackend::sleep_until(double now_ms) {
    if (!std::isfinite(now_ms) || finished_) return;
    for (;;) {
        service_signals();
        if (dirty_) redraw();
        if (pacer_.closed()) return;
        const auto now = Clock::now();
        if (too_small_) {
            // Nothing of the program can be seen: it waits for a larger terminal.
            wait_events(now + std::chrono::milliseconds(500));
            read_input();
            handle_input();
            pacer_.drop_keys();
            continue;
        }
        const double ahead = pacer_.keep_pace(now_ms);
        if (ahead <= 0) return;
        auto deadline = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ahead));
        if (!inbuf_.empty()) deadline = std::min(deadline, input_deadline());
        wait_events(deadline);
        read_input();
        handle_input();
    }
}

void TerminalBackend::start_program(std::string_view name) {
    (void)name;
    // The new program's clock starts at 0 now; the screen stays as it is
    // until the program draws on it.
    pacer_.restart();
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (sound_) sound_->restart_clock();
#endif
}

void TerminalBackend::finish(double now_ms) {
    (void)now_ms;
    if (finished_) return;
    finished_ = true;
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (sound_) sound_->drain();
    sound_.reset();
#endif
    restore();
}

}  // namespace

TerminalOptions terminal_options_from_environment(TerminalOptions options) {
    const char* t = std::getenv("TERM");
    const char* ct = std::getenv("COLORTERM");
    options.term = t ? t : "";
    options.colorterm = ct ? ct : "";
    return options;
}

std::unique_ptr<Backend> make_terminal_backend(const TerminalOptions& options) { return TerminalBackend::open(options); }

}  // namespace console
