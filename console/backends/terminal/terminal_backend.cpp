// The terminal back-end: frames as cells (or pixels where the terminal
// draws them), keys from the terminal's input, real time kept by the pacer.
// The terminal's set-up and restore are term_session, what it offers
// term_probe, the Ctrl-] prompt term_prompt.
#include "terminal_backend.h"

#include "pacer.h"
#include "term_input.h"
#include "term_pixels.h"
#include "term_probe.h"
#include "term_reader.h"
#include "term_prompt.h"
#include "term_screen.h"
#include "term_session.h"
#include "term_sound.h"
#include "term_view.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <unistd.h>

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal gets to answer the questions asked at the start.
constexpr int answer_wait_ms = 300;
// Pictures drawn in pixels follow the program at most this often.
constexpr auto picture_interval = std::chrono::milliseconds(50);

constexpr const char* alternate_screen = "\x1b[?1049h";
constexpr const char* enter_sequence =
    "\x1b[?7l"   // no wrapping at the last column
    "\x1b[?25l"  // the cursor hidden until a frame shows it
    "\x1b[0m\x1b[2J";

class TerminalBackend final : public Backend {
public:
    static std::unique_ptr<TerminalBackend> open(const TerminalOptions& options, std::string& why_not);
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
    explicit TerminalBackend(const TerminalOptions& options) : options_(options), input_(options.escape_timeout_ms) {}
    bool set_up();
    void enter_terminal();
    void ask_terminal();
    void read_input();
    void handle_input();
    void handle(const term::InputEvent& e);
    void service_signals();
    void query_size();
    void redraw();
    bool screen_cells(term::Grid& g, term::CursorState& cursor);
    term::Grid too_small_cells(const term::Layout& layout) const;
    std::string restore_bytes() const;
    std::string picture_bytes();
    void overlay_prompt(term::Grid& g) const;
    // The Linux console's font has code page 437's lines and blocks only.
    term::Glyphs glyphs() const { return kind_.linux_console ? term::Glyphs::console_font : term::Glyphs::unicode; }

    TerminalOptions options_;
    std::unique_ptr<term::Session> session_;
    term::TermKind kind_;
    term::ColourDepth depth_ = term::ColourDepth::ansi16;
    bool finished_ = false;

    // The terminal's answers.
    term::Capabilities caps_;

    // Graphics modes as pixels, where the terminal draws them.
    enum class Pixels { none, sixel, protocol };
    Pixels pixels_ = Pixels::none;
    bool picture_shown_ = false;  // an image stands on the screen
    bool picture_dirty_ = false;  // the frame changed since it was drawn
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
    term::InputReader input_;
    term::KeyPrompt prompt_;
    term::Viewport viewport_;  // the rows shown where the terminal has fewer than 25
    bool scrolls_ = false;     // it has
    bool fit_ = true;          // graphics modes scaled to fit, else at their smallest

    // Real time, the keys waiting for the program, the close.
    Pacer pacer_;

    term::Sound sound_;
};

std::unique_ptr<TerminalBackend> TerminalBackend::open(const TerminalOptions& options, std::string& why_not) {
    if (!term::takes_cursor_sequences(options.term)) {
        why_not = "TERM is " + (options.term.empty() ? std::string("not set") : "\"" + options.term + "\"") +
                  ": this terminal cannot place the cursor; --terminal=lines writes the screen as lines, --headless "
                  "plays a key script, --window plays in a window where there is a display";
        return nullptr;
    }
    std::unique_ptr<TerminalBackend> b(new TerminalBackend(options));
    b->session_ = term::Session::open(options.in_fd, options.out_fd, why_not);
    if (!b->session_) return nullptr;
    b->sound_.open(options.sound, options.mute);
    if (!b->set_up()) return nullptr;
    b->sound_.start();
    return b;
}

TerminalBackend::~TerminalBackend() = default;

bool TerminalBackend::set_up() {
    kind_ = term::term_kind(options_.term, options_.in_multiplexer);
    depth_ = term::colour_depth(options_.colorterm, options_.term);
    enter_terminal();
    session_->install_signals();
    query_size();
    if (options_.ask_terminal) ask_terminal();
    pacer_.restart();
    return true;
}

// Raw keys (Ctrl-C and the rest are keys, as on the PC), the alternate
// screen, and the keyboard protocol when the terminal offers it.
void TerminalBackend::enter_terminal() {
    std::string start = kind_.linux_console ? "" : alternate_screen;  // the Linux console has none
    start += enter_sequence;
    if (caps_.keyboard_protocol) start += "\x1b[>1u";
    session_->enter(start, restore_bytes());
    shown_ = term::Grid();
    pen_ = term::Pen();
    cursor_ = term::CursorState();
    picture_shown_ = false;
    picture_dirty_ = true;
    dirty_ = true;
}

// What a way out writes to put the terminal back.
std::string TerminalBackend::restore_bytes() const {
    std::string bytes;
    if (pixels_ == Pixels::protocol) bytes += term::protocol_delete;
    if (caps_.keyboard_protocol) bytes += "\x1b[<u";
    // The Linux console: its own cursor shape, and a clean screen where
    // others leave the alternate one.
    if (kind_.linux_console) return bytes + "\x1b[0m\x1b[?7h\x1b[?0c\x1b[?25h\x1b[2J\x1b[H";
    return bytes + "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
}

// Asks what the terminal offers (term_probe) and waits a moment for the
// answers, which end with the device attributes every terminal gives.
void TerminalBackend::ask_terminal() {
    session_->write(term::probe_questions(options_.term, options_.in_multiplexer));
    const auto give_up = Clock::now() + std::chrono::milliseconds(answer_wait_ms);
    while (!caps_.answered && Clock::now() < give_up) {
        session_->wait(give_up);
        read_input();
        handle_input();
    }
    if (caps_.graphics_protocol) {
        pixels_ = Pixels::protocol;
    } else if (caps_.sixel && caps_.cell_px_w > 0 && caps_.cell_px_h > 0) {
        pixels_ = Pixels::sixel;
    }
    // The keyboard protocol on, and off again on every way out.
    if (caps_.keyboard_protocol) session_->write("\x1b[>1u");
    session_->set_restore_bytes(restore_bytes());
}

void TerminalBackend::query_size() {
    if (const auto size = session_->size()) {
        term_w_ = size->cols;
        term_h_ = size->rows;
        if (size->cell_px_w > 0 && size->cell_px_h > 0) {
            caps_.cell_px_w = size->cell_px_w;
            caps_.cell_px_h = size->cell_px_h;
        }
    }
}

// ---------------------------------------------------------------- input

void TerminalBackend::read_input() {
    constexpr std::size_t chunk = 4096;
    for (;;) {
        const long n = input_.read(options_.in_fd, chunk);
        if (n < 0) {
            // The terminal is gone: the program ends as if its window closed.
            pacer_.close();
            return;
        }
        if (static_cast<std::size_t>(n) < chunk) return;
    }
}

void TerminalBackend::handle_input() {
    for (const auto& e : input_.take(Clock::now())) handle(e);
}

void TerminalBackend::handle(const term::InputEvent& e) {
    if (term::take_reply(caps_, e)) return;
    const term::KeyPrompt::Step step = prompt_.press(e.key);
    if (step.redraw) dirty_ = true;
    using Do = term::KeyPrompt::Step::Do;
    switch (step.what) {
        case Do::type: pacer_.add_key(step.key); break;
        case Do::leave: pacer_.close(); break;
        case Do::zoom: fit_ = !fit_; break;
        case Do::scroll_up: viewport_.scroll(-1); break;
        case Do::scroll_down: viewport_.scroll(1); break;
        case Do::nothing: break;
    }
}

void TerminalBackend::poll_input(InputSink& sink) {
    service_signals();
    read_input();
    handle_input();
    pacer_.deliver(sink);
}

void TerminalBackend::service_signals() {
    if (session_->take_continued() && !finished_) enter_terminal();
    if (session_->take_resized()) {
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
                           frame.cursor != frame_.cursor || frame.border != frame_.border ||
                           frame.columns != frame_.columns;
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
    const std::string line = prompt_.line(scrolls_);
    const int y = g.h - 1;
    for (int x = 0; x < g.w; ++x) {
        const char ch = x < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(x)] : ' ';
        g.at(x, y) = {static_cast<char32_t>(static_cast<unsigned char>(ch)), 15, 1, false};
    }
}

// The cells for the frame as the terminal's size has it, and the cursor;
// true when a graphics screen goes as a picture in pixels over them.
bool TerminalBackend::screen_cells(term::Grid& g, term::CursorState& cursor) {
    term::Layout layout = term::layout_for(frame_, term_w_, term_h_, fit_ ? 4 : 1);
    too_small_ = !layout.fits;
    // Fewer than 25 rows: a graphics screen in cells fitted, else the rows
    // the viewport shows.
    std::optional<term::Fitted> fitted;
    term::Layout whole = layout;
    if (layout.fits && layout.rows < 25 && frame_.cells.empty() && pixels_ == Pixels::none) {
        whole.rows = 25;
        whole.top = 0;
        fitted = term::fit_rows(term::compose(frame_, whole, term_w_, 25, glyphs()), layout.rows, frame_.cursor.row - 1,
                                glyphs());
    }
    term::RowsShown rows;
    if (layout.fits && layout.rows < 25 && !fitted) {
        rows = viewport_.place(frame_, layout.rows);
        layout.top = rows.top;
    }
    scrolls_ = layout.fits && layout.rows < 25 && !fitted;
    const bool as_picture = pixels_ != Pixels::none && layout.fits && frame_.cells.empty();
    if (as_picture) {
        // The cells under the picture in the border colour; the picture on them.
        const std::uint8_t border = frame_.border & 15;
        g = term::Grid(term_w_, term_h_, term::Cell{U' ', border, border, false});
    } else if (fitted) {
        g = std::move(fitted->grid);
        cursor = term::cursor_for(frame_, whole);
        cursor.shown = cursor.shown && fitted->row_of[static_cast<std::size_t>(cursor.y)] >= 0;
        if (cursor.shown) cursor.y = fitted->row_of[static_cast<std::size_t>(cursor.y)];
    } else if (layout.fits) {
        g = term::compose(frame_, layout, term_w_, term_h_, glyphs());
        cursor = term::cursor_for(frame_, layout);
        // Rows out of sight: a mark in the corner on their side.
        if (rows.above) g.at(g.w - 1, 0) = {U'\u25B2', 15, 1, false};
        if (rows.below) g.at(g.w - 1, g.h - 1) = {U'\u25BC', 15, 1, false};
    } else {
        g = too_small_cells(layout);
    }
    return as_picture;
}

// What a terminal too small for the screen shows: what it needs, wrapped.
term::Grid TerminalBackend::too_small_cells(const term::Layout& layout) const {
    term::Grid g(term_w_, term_h_, term::Cell{U' ', 7, 0, false});
    const auto lines = term::wrap(term::too_small_message(term_w_, term_h_, layout.need_w, layout.need_h), term_w_);
    for (int y = 0; y < term_h_ && y < static_cast<int>(lines.size()); ++y) {
        const std::string& line = lines[static_cast<std::size_t>(y)];
        for (int x = 0; x < term_w_ && x < static_cast<int>(line.size()); ++x) {
            g.at(x, y).ch = static_cast<char32_t>(static_cast<unsigned char>(line[static_cast<std::size_t>(x)]));
        }
    }
    return g;
}

void TerminalBackend::redraw() {
    dirty_ = false;
    if (!have_frame_) return;
    term::Grid g;
    term::CursorState cursor;
    const bool as_picture = screen_cells(g, cursor);
    std::string out;
    if (picture_shown_ && !as_picture) {
        // Back to cells: every one is written over what the image left.
        if (pixels_ == Pixels::protocol) out += term::protocol_delete;
        picture_shown_ = false;
        shown_ = term::Grid();
    }
    overlay_prompt(g);
    if (prompt_.open()) cursor = {};
    if (shown_.w == 0) out += "\x1b[0m\x1b[2J", pen_ = term::Pen();
    const bool cleared = shown_.w != g.w || shown_.h != g.h;
    out += term::update(shown_, g, depth_, pen_, cursor_, cursor,
                        kind_.linux_console ? term::CursorShapes::linux_console : term::CursorShapes::usual);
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
    if (!out.empty()) session_->write(out);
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
        const term::PixelSize size = term::picture_pixels(term_w_ * caps_.cell_px_w, rows_free * caps_.cell_px_h);
        const int cols = (size.w + caps_.cell_px_w - 1) / caps_.cell_px_w,
                  rows = (size.h + caps_.cell_px_h - 1) / caps_.cell_px_h;
        place((term_w_ - cols) / 2, (rows_free - rows) / 2);
        out += term::sixel_image(frame_, size.w, size.h);
        return out;
    }
    // The terminal scales the image to the cells given: 4:3 in cells of
    // their known shape, else of the usual one (twice as high as wide).
    const double cell_aspect =
        caps_.cell_px_w > 0 && caps_.cell_px_h > 0 ? static_cast<double>(caps_.cell_px_h) / caps_.cell_px_w : 2.0;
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

void TerminalBackend::speaker(double at_ms, float hz) { sound_.speaker(at_ms, hz); }

void TerminalBackend::sleep_until(double now_ms) {
    if (!std::isfinite(now_ms) || finished_) return;
    for (;;) {
        service_signals();
        if (dirty_) redraw();
        if (pacer_.closed()) return;
        const auto now = Clock::now();
        if (too_small_) {
            // Nothing of the program can be seen: it waits for a larger terminal.
            session_->wait(now + std::chrono::milliseconds(500));
            read_input();
            handle_input();
            pacer_.drop_keys();
            continue;
        }
        const double ahead = pacer_.keep_pace(now_ms);
        if (ahead <= 0) return;
        sound_.rest();
        auto deadline =
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ahead));
        if (input_.waiting()) deadline = std::min(deadline, input_.flush_at());
        session_->wait(deadline);
        read_input();
        handle_input();
    }
}

void TerminalBackend::start_program(std::string_view name) {
    (void)name;
    // The new program's clock starts at 0 now; the screen stays as it is
    // until the program draws on it.
    pacer_.restart();
    sound_.restart_clock();
}

void TerminalBackend::finish(double now_ms) {
    (void)now_ms;
    if (finished_) return;
    finished_ = true;
    sound_.close();
    session_->restore();
}

}  // namespace

TerminalOptions terminal_options_from_environment(TerminalOptions options) {
    const char* t = std::getenv("TERM");
    const char* ct = std::getenv("COLORTERM");
    options.term = t ? t : "";
    options.colorterm = ct ? ct : "";
    for (const char* name : {"TMUX", "STY"})
        if (const char* v = std::getenv(name); v && *v) options.in_multiplexer = true;
    return options;
}

std::unique_ptr<Backend> make_terminal_backend(const TerminalOptions& options, std::string& why_not) {
    return TerminalBackend::open(options, why_not);
}

}  // namespace console
