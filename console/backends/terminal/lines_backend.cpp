#include "lines_backend.h"

#include "pacer.h"
#include "screen_text.h"
#include "term_input.h"
#include "term_prompt.h"
#include "term_reader.h"
#include "term_session.h"
#include "term_sound.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>

#include <poll.h>
#include <unistd.h>

namespace console {

namespace {

// Keys from a pipe are read no further ahead than this: the pipe holds the rest.
constexpr std::size_t pipe_keys_ahead = 64;
// A changing screen's text is read at most this often.
constexpr double read_interval_ms = 50;

class LinesBackend final : public Backend {
public:
    static std::unique_ptr<LinesBackend> open(const LinesOptions& options);
    ~LinesBackend() override = default;
    LinesBackend(const LinesBackend&) = delete;
    LinesBackend& operator=(const LinesBackend&) = delete;

    bool realtime() const override { return true; }
    // The cursor is no text: it stays out of the rows.
    bool draws_cursor() const override { return true; }
    void present(const Frame& frame, bool changed, double now_ms) override;
    void speaker(double at_ms, float hz) override;
    void poll_input(InputSink& sink) override;
    bool input_exhausted() const override { return exhausted_; }
    void sleep_until(double now_ms) override;
    void start_program(std::string_view name) override;
    void finish(double now_ms) override;
    std::optional<std::string> write_outputs(double now_ms) override;

private:
    explicit LinesBackend(const LinesOptions& options)
        : options_(options), writer_(options.pacing), keys_from_terminal_(::isatty(options.in_fd) == 1),
          input_(options.escape_timeout_ms, !keys_from_terminal_) {}
    bool set_up();
    void service_signals();
    void read_frame(double now);
    void write_rows(const std::vector<std::string>& rows);
    void write_line(const std::string& line);
    void read_input();
    void handle_input();
    void handle(const term::InputEvent& e);
    void add_key(std::string key);
    void hand_over_pipe_key(InputSink& sink);
    void wait_events(double deadline_ms);

    LinesOptions options_;
    Announcer writer_;
    Frame frame_;
    bool have_frame_ = false;
    bool unread_ = false;  // frame_ changed since its text was read
    double last_read_ms_ = -1e9;
    bool finished_ = false;
    bool output_gone_ = false;
    int output_error_ = 0;  // why the lines could not be written, but for a reader gone
    Pacer pacer_;

    // Input.
    std::unique_ptr<term::Session> session_;  // the terminal the keys come from, if they do
    bool keys_from_terminal_;
    term::InputReader input_;  // a pipe's bytes as lines of text
    std::deque<std::string> pipe_keys_;
    std::optional<double> waiting_since_;  // the program waits for a key from a pipe since then
    bool seen_waiting_ = false;            // and a frame has shown the screen it waits with
    bool exhausted_ = false;               // the pipe's keys are used up and the last screen written
    term::KeyPrompt prompt_{false, true};  // no zoom; the prompt's text is not shown

    term::Sound sound_;
};

std::unique_ptr<LinesBackend> LinesBackend::open(const LinesOptions& options) {
    std::unique_ptr<LinesBackend> b(new LinesBackend(options));
    b->sound_.open(options.sound, options.mute);
    if (!b->set_up()) return nullptr;
    b->sound_.start();
    return b;
}

bool LinesBackend::set_up() {
    if (keys_from_terminal_) {
        // Raw keys, put back on every way out; what is written goes out as
        // the terminal's settings have it.
        std::string error;
        session_ = term::Session::open(options_.in_fd, options_.out_fd, error, true);
        if (!session_) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        session_->enter("", "");
        session_->install_signals();
    } else {
        // A reader that went away must not end the program by SIGPIPE.
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &sa, nullptr);
    }
    pacer_.restart();
    return true;
}

// Raw keys again after a stop.
void LinesBackend::service_signals() {
    if (session_ && session_->take_continued() && !finished_) session_->enter("", "");
}

// ---------------------------------------------------------------- the lines

void LinesBackend::write_line(const std::string& line) {
    if (output_gone_) return;
    // The terminal's output settings are left as they are: a terminal
    // makes a line feed a new line itself.
    if (!term::write_all(options_.out_fd, line + "\n")) {
        // Nobody reads the lines any more: the program ends as if its window
        // closed; quietly when the reader went away (a pipe into head), else
        // the run says so.
        if (errno != EPIPE) output_error_ = errno != 0 ? errno : EIO;
        output_gone_ = true;
        pacer_.close();
    }
}

void LinesBackend::write_rows(const std::vector<std::string>& rows) {
    for (const std::string& r : rows) write_line(r);
}

void LinesBackend::present(const Frame& frame, bool changed, double now_ms) {
    (void)now_ms;
    if (finished_) return;
    if (!have_frame_ || changed || frame.cells != frame_.cells || frame.width != frame_.width ||
        frame.cursor != frame_.cursor) {
        frame_ = frame;
        have_frame_ = true;
        unread_ = true;
    }
    // An animation is read a few times a second, not at every frame: its
    // text is written only once it stands still anyway.
    const double now = pacer_.now_ms();
    if (unread_ && now - last_read_ms_ >= read_interval_ms) read_frame(now);
    // The program waits with the screen as the writer has it.
    seen_waiting_ = waiting_since_.has_value() && !unread_;
    write_rows(writer_.due(now));
}

void LinesBackend::read_frame(double now) {
    const ScreenText text = read_screen(frame_);
    std::vector<std::string> rows(ScreenText::rows);
    for (int r = 0; r < ScreenText::rows; ++r) rows[static_cast<std::size_t>(r)] = text.row_text(r);
    const int chosen = text.selected_row();
    writer_.show(rows, now, chosen >= 0 ? 1u << chosen : 0u, frame_.cursor.row - 1);
    unread_ = false;
    last_read_ms_ = now;
}

// ---------------------------------------------------------------- keys

void LinesBackend::read_input() {
    // A pipe is read only as far as its keys are wanted.
    const std::size_t chunk = keys_from_terminal_ ? 4096 : 256;
    for (;;) {
        if (!keys_from_terminal_ && pipe_keys_.size() >= pipe_keys_ahead) return;
        const bool was_ended = input_.ended();
        const long n = input_.read(options_.in_fd, chunk);
        if (n < 0) {
            // The terminal is gone: the program ends as if its window closed.
            // Keys from elsewhere end the run once they are used up.
            if (!was_ended && keys_from_terminal_) pacer_.close();
            return;
        }
        if (n == 0) return;
        handle_input();
        if (static_cast<std::size_t>(n) < chunk) return;
    }
}

void LinesBackend::handle_input() {
    for (const auto& e : input_.take(term::InputReader::Clock::now())) handle(e);
}

void LinesBackend::handle(const term::InputEvent& e) {
    if (e.kind != term::InputEvent::Kind::key) return;
    const bool was_open = prompt_.open();
    const term::KeyPrompt::Step step = prompt_.press(e.key);
    if (!was_open && prompt_.open()) write_line("key name: (Enter types it, Esc cancels; q alone leaves)");
    if (!step.refused.empty()) write_line("no key \"" + step.refused + "\"; key name:");
    using Do = term::KeyPrompt::Step::Do;
    switch (step.what) {
        case Do::type: add_key(step.key); break;
        case Do::leave: pacer_.close(); break;
        case Do::zoom:
        case Do::scroll_up:
        case Do::scroll_down:
        case Do::nothing: break;
    }
}

void LinesBackend::add_key(std::string key) {
    if (keys_from_terminal_) {
        pacer_.add_key(std::move(key));
    } else if (!key.empty()) {
        pipe_keys_.push_back(std::move(key));
    }
}

void LinesBackend::poll_input(InputSink& sink) {
    service_signals();
    read_input();
    handle_input();
    if (!keys_from_terminal_) hand_over_pipe_key(sink);
    pacer_.deliver(sink);
}

// Keys from a pipe come as fast as it is read: one at a time, each once a
// frame has shown the screen the program waits with and its text is
// written: all of it, or all but the row the cursor types in (or once the
// screen has not come to rest for a long while).
void LinesBackend::hand_over_pipe_key(InputSink& sink) {
    const InputSink::Moment m = sink.moment();
    if (!m.looking || !m.buffer_empty) return;
    const double now = pacer_.now_ms();
    if (!waiting_since_) waiting_since_ = now;
    write_rows(writer_.due(now));
    const bool said = seen_waiting_ && (writer_.settled(now) || (frame_.cursor.row > 0 && !pipe_keys_.empty() &&
                                                                 writer_.said_apart_from(frame_.cursor.row - 1)));
    if (!pipe_keys_.empty() && (said || now - *waiting_since_ >= options_.pacing.patience)) {
        sink.key(std::move(pipe_keys_.front()));
        pipe_keys_.pop_front();
        waiting_since_.reset();
        seen_waiting_ = false;
    } else if (pipe_keys_.empty() && input_.ended() && !input_.waiting() && said) {
        // The run ends as a key script's does, its last screen written.
        exhausted_ = true;
    }
}

void LinesBackend::wait_events(double deadline_ms) {
    const double wait = std::max(0.0, deadline_ms - pacer_.now_ms());
    if (session_ && !input_.ended()) {
        session_->wait(term::Session::Clock::now() + std::chrono::duration_cast<term::Session::Clock::duration>(
                                                         std::chrono::duration<double, std::milli>(wait)));
        return;
    }
    // A pipe is waited for while its keys are wanted; one that is ahead, or
    // at its end, is not.
    const bool want_input = !input_.ended() && pipe_keys_.size() < pipe_keys_ahead;
    pollfd p{options_.in_fd, POLLIN, 0};
    ::poll(&p, want_input ? 1 : 0, static_cast<int>(std::ceil(wait)));
}

// ---------------------------------------------------------------- sound and time

void LinesBackend::speaker(double at_ms, float hz) { sound_.speaker(at_ms, hz); }

void LinesBackend::sleep_until(double now_ms) {
    if (!std::isfinite(now_ms) || finished_) return;
    for (;;) {
        service_signals();
        if (pacer_.closed()) return;
        const double ahead = pacer_.keep_pace(now_ms);
        if (ahead <= 0) return;
        sound_.rest();
        double deadline = pacer_.now_ms() + ahead;
        if (input_.waiting()) {
            const auto flush_in = input_.flush_at() - term::InputReader::Clock::now();
            deadline =
                std::min(deadline, pacer_.now_ms() + std::chrono::duration<double, std::milli>(flush_in).count());
        }
        wait_events(deadline);
        read_input();
        handle_input();
    }
}

void LinesBackend::start_program(std::string_view name) {
    (void)name;
    pacer_.restart();
    sound_.restart_clock();
}

// The lines still due, written before the run's end is told, and what
// could not be written.
std::optional<std::string> LinesBackend::write_outputs(double now_ms) {
    (void)now_ms;
    if (unread_) read_frame(pacer_.now_ms());
    write_rows(writer_.flush());
    if (output_error_ == 0) return std::nullopt;
    return std::string("cannot write the screen's lines: ") + std::strerror(output_error_);
}

void LinesBackend::finish(double now_ms) {
    (void)now_ms;
    if (finished_) return;
    finished_ = true;
    if (unread_) read_frame(pacer_.now_ms());
    write_rows(writer_.flush());
    sound_.close();
    if (session_) session_->restore();
}

}  // namespace

std::unique_ptr<Backend> make_lines_backend(const LinesOptions& options) { return LinesBackend::open(options); }

}  // namespace console
