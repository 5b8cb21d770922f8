// The terminal back-end on a pseudo-terminal, with a fake terminal on the
// other side that answers (or not) the questions the back-end asks.
#include "frames.h"
#include "terminal_backend.h"

#include <console_keys>

#include <gtest/gtest.h>

#include <pty.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace console {
namespace {

using namespace std::chrono_literals;
using term::graphics_frame;
using term::text_frame;

// The terminal's side of a pseudo-terminal: collects what the back-end
// writes and answers its questions with the replies given.
class FakeTerminal {
public:
    struct Answers {
        std::string keyboard;                     // to "CSI ? u"
        std::string graphics;                     // to the graphics query
        std::string cell_size;                    // to "CSI 16 t"
        std::string attributes = "\x1b[?62;22c";  // to "CSI c"
    };

    FakeTerminal(int cols, int rows, Answers answers) : answers_(std::move(answers)) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        // On failure the descriptors stay -1 and no thread starts, so a test has to check ok()
        // before it uses the terminal.
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        // Started in the body, not in the initialiser list, because the thread uses stop_, mutex_
        // and output_, which are declared after reader_.
        reader_ = std::thread([this] { read_loop(); });
    }
    ~FakeTerminal() {
        // The master is closed last because the reader thread polls it until it is joined. A test
        // declares its back-end after the FakeTerminal, so the back-end is destroyed first and can
        // still restore the slave's modes.
        stop_ = true;
        if (slave_ >= 0) ::close(slave_);
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return master_ >= 0; }
    int slave() const { return slave_; }

    // Bytes written to the master arrive as keyboard input on the slave.
    void type(std::string_view bytes) { [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size()); }
    void resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &ws);
        ::raise(SIGWINCH);  // the test process has not this terminal as its own
    }
    // Returns a copy made under the lock, as the reader thread may append at any moment.
    std::string output() {
        std::lock_guard lock(mutex_);
        return output_;
    }
    // Looks for up to two seconds, 200 tries 10 ms apart, through everything written since the
    // start. Text from an earlier step matches at once, so a test must wait for something new.
    bool wait_for(std::string_view text) {
        for (int i = 0; i < 200; ++i) {
            if (output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    void read_loop() {
        char buf[65536];
        std::size_t answered = 0;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            std::lock_guard lock(mutex_);
            output_.append(buf, static_cast<std::size_t>(n));
            // Answer the questions in the order they came.
            for (;;) {
                const std::pair<std::string_view, const std::string*> questions[] = {
                    {"\x1b[?u", &answers_.keyboard},
                    {"\x1b_Gi=31,", &answers_.graphics},
                    {"\x1b[16t", &answers_.cell_size},
                    {"\x1b[c", &answers_.attributes},
                };
                std::size_t first = std::string::npos;
                const std::string* reply = nullptr;
                for (const auto& [q, a] : questions) {
                    const std::size_t at = output_.find(q, answered);
                    if (at != std::string::npos && at < first) {
                        first = at;
                        reply = a;
                    }
                }
                if (!reply) break;
                answered = first + 1;
                if (!reply->empty()) [[maybe_unused]]
                    auto w = ::write(master_, reply->data(), reply->size());
            }
        }
    }

    Answers answers_;
    int master_ = -1, slave_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string output_;
};

struct Sink : InputSink {
    std::vector<std::string> keys;
    bool quitted = false;
    void key(std::string k) override { keys.push_back(std::move(k)); }
    void snap(std::string_view) override {}
    void quit() override { quitted = true; }
};

std::unique_ptr<Backend> open_on(FakeTerminal& t, std::string term = "xterm-256color") {
    TerminalOptions o;
    o.in_fd = o.out_fd = t.slave();
    o.term = std::move(term);
    o.colorterm = "truecolor";
    o.sound = false;
    std::string why_not;
    return make_terminal_backend(o, why_not);
}

// The cell of the text screens: a yellow Q on blue.
constexpr TextCell yellow_q{'Q', 14, 1, false};

std::string modes(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    // The whole struct as bytes, so that one comparison covers the flags, the control characters
    // and the speeds.
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

TEST(TerminalBackend, UsesWhatTheTerminalAnswersAndPutsItAllBack) {
    // Flags of 0 are still an answer: they say that the keyboard protocol exists, with nothing
    // switched on yet.
    FakeTerminal t(100, 40, {.keyboard = "\x1b[?0u", .cell_size = "\x1b[6;16;8t", .attributes = "\x1b[?62;4;22c"});
    ASSERT_TRUE(t.ok());
    const std::string before = modes(t.slave());
    auto b = open_on(t);
    ASSERT_TRUE(b);
    EXPECT_NE(modes(t.slave()), before);  // raw keys
    ASSERT_TRUE(t.wait_for("\x1b[>1u"));  // the keyboard protocol it offered
    b->present(graphics_frame(320, 1), true, 16);
    ASSERT_TRUE(t.wait_for("\x1bP0;1;0q"));  // sixel, which it named
    b->finish(16);
    ASSERT_TRUE(t.wait_for("\x1b[?1049l"));
    const std::string out = t.output();
    // The search begins at the sixel image, so this checks order as well: the keyboard protocol
    // must be left after the picture. If there were no image, the search would start at npos and
    // fail.
    EXPECT_NE(out.find("\x1b[<u", out.find("\x1bP0;1;0q")), std::string::npos);
    EXPECT_EQ(modes(t.slave()), before);
}

TEST(TerminalBackend, GraphicsProtocolWhenTheTerminalSaysOk) {
    // The attributes do not name sixel here, so the OK alone has to bring the image.
    FakeTerminal t(100, 40, {.graphics = "\x1b_Gi=31;OK\x1b\\"});
    ASSERT_TRUE(t.ok());
    auto b = open_on(t);
    ASSERT_TRUE(b);
    b->present(graphics_frame(320, 1), true, 16);
    ASSERT_TRUE(t.wait_for("\x1b_Ga=T,f=24"));
    // Back to a text mode: the image goes, the cells come.
    b->present(text_frame(80, yellow_q), true, 100);
    ASSERT_TRUE(t.wait_for("\x1b_Ga=d,d=A"));
    EXPECT_TRUE(t.wait_for("QQQQ"));
}

TEST(TerminalBackend, NothingIsGuessedFromTheTerminalsName) {
    // It calls itself a terminal with every protocol, and answers none of the questions.
    FakeTerminal t(100, 40, {});
    ASSERT_TRUE(t.ok());
    auto b = open_on(t, "xterm-kitty");
    ASSERT_TRUE(b);
    b->present(graphics_frame(320, 1), true, 16);
    // A plain blue picture may come as half blocks or as spaces on a blue background, so either
    // will do. The second is looked for only after the first has had its two seconds.
    ASSERT_TRUE(t.wait_for("\xe2\x96\x80") || t.wait_for("\x1b[48;2;0;0;170m"));  // cells
    b->finish(16);
    // Absence is checked only after cells have been seen, since output that is still empty would
    // pass as well.
    const std::string out = t.output();
    EXPECT_EQ(out.find("\x1b[>1u"), std::string::npos);
    EXPECT_EQ(out.find("\x1bP0;1;0q"), std::string::npos);
    EXPECT_EQ(out.find("\x1b_Ga=T"), std::string::npos);
}

// Inside tmux or screen under the outer terminal's TERM, the graphics
// question would land in the pane's title: $TMUX or $STY says where it runs.
TEST(TerminalBackend, NoGraphicsQuestionWhereTmuxOrScreenIsSaid) {
    const char* term = std::getenv("TERM");
    const std::string saved_term = term ? term : "";
    for (const char* variable : {"TMUX", "STY"}) {
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv(variable, "/tmp/tmux-0/default,1,0", 1);
        TerminalOptions o = terminal_options_from_environment({.sound = false});
        ::unsetenv(variable);
        FakeTerminal t(100, 40, {});
        ASSERT_TRUE(t.ok());
        o.in_fd = o.out_fd = t.slave();
        std::string why_not;
        auto b = make_terminal_backend(o, why_not);
        ASSERT_TRUE(b) << why_not;
        b->finish(16);
        ASSERT_TRUE(t.wait_for("\x1b[?1049l"));
        EXPECT_NE(t.output().find("\x1b[c"), std::string::npos) << variable;
        EXPECT_EQ(t.output().find("\x1b_G"), std::string::npos) << variable;
    }
    if (term)
        ::setenv("TERM", saved_term.c_str(), 1);
    else
        ::unsetenv("TERM");
}

// Runs the back-end's frames of `frame` from virtual time `now` until the
// condition holds (at most 10 s of them, a guard against a hang); true when
// it came.
bool run_until(Backend& b, InputSink& sink, const Frame& frame, double& now, const std::function<bool()>& done) {
    for (const double end = now + 10000; now < end && !done();) {
        now += 1000.0 / 59.92;
        b.present(frame, false, now);
        b.sleep_until(now);
        b.poll_input(sink);
    }
    return done();
}

TEST(TerminalBackend, KeysComeInWithALoneEscAfterItsTimeout) {
    FakeTerminal t(80, 25, {});
    ASSERT_TRUE(t.ok());
    auto b = open_on(t);
    ASSERT_TRUE(b);
    Sink sink;
    double now = 0;
    const Frame frame = text_frame(80, yellow_q);
    auto run_until = [&](const std::function<bool()>& done) { return console::run_until(*b, sink, frame, now, done); };
    t.type("a\x1b[1;5H\x03");
    ASSERT_TRUE(run_until([&] { return sink.keys.size() >= 3; }));
    EXPECT_EQ(sink.keys, (std::vector<std::string>{"a", keys::extended(keys::ctrl_home), keys::character(3)}));
    sink.keys.clear();
    t.type("\x1b");
    ASSERT_TRUE(run_until([&] { return !sink.keys.empty(); }));
    EXPECT_EQ(sink.keys, std::vector<std::string>{keys::character(27)});
    // Ctrl-] q: the program ends at once.
    t.type("\x1d");
    ASSERT_TRUE(run_until([&] { return t.output().find("key name:") != std::string::npos; }));
    t.type("q");
    ASSERT_TRUE(run_until([&] { return sink.quitted; }));
    EXPECT_EQ(sink.keys.size(), 1u);  // neither Ctrl-] nor q reached the program
    b->finish(now);
}

TEST(TerminalBackend, RowsOutOfSightAreMarkedAndScrolledTo) {
    FakeTerminal t(80, 24, {});
    ASSERT_TRUE(t.ok());
    auto b = open_on(t);
    ASSERT_TRUE(b);
    Frame f = text_frame(80);
    f.cells[3] = {'T', 7, 0, false};            // the top row
    f.cells[24 * 80 + 3] = {'Z', 7, 0, false};  // the bottom row, one too many
    Sink sink;
    double now = 0;
    auto shown = [&](const char* text) { return [&t, text] { return t.output().find(text) != std::string::npos; }; };
    ASSERT_TRUE(run_until(*b, sink, f, now, shown("\xe2\x96\xbc")));  // a row below is out of sight
    EXPECT_EQ(t.output().find("Z"), std::string::npos);
    // Ctrl-] Down: the bottom row comes into sight, the top one goes.
    t.type("\x1d\x1b[B");
    ASSERT_TRUE(run_until(*b, sink, f, now, shown("\xe2\x96\xb2")));  // and one above
    EXPECT_NE(t.output().find("Z"), std::string::npos);
    EXPECT_TRUE(sink.keys.empty());
    b->finish(now);
}

TEST(TerminalBackend, TooSmallTerminalSaysSoAndWaits) {
    FakeTerminal t(60, 20, {});
    ASSERT_TRUE(t.ok());
    auto b = open_on(t);
    ASSERT_TRUE(b);
    b->present(text_frame(80, yellow_q), true, 16);
    ASSERT_TRUE(t.wait_for("This terminal is 60x20; the screen needs at least 80x20."));
    std::atomic<bool> grown{false};
    std::thread grow([&] {
        std::this_thread::sleep_for(300ms);
        grown = true;
        t.resize(90, 30);
    });
    b->sleep_until(16);  // waits for the larger terminal
    EXPECT_TRUE(grown);  // it did not return before
    grow.join();
    EXPECT_TRUE(t.wait_for("QQQQ"));
    b->finish(16);
}

}  // namespace
}  // namespace console
