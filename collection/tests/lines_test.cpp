// The line mode through the real executable: under a pseudo-terminal
// (TERM=dumb and no TERM at all, where it is the default) and through
// pipes. The quiz's questions and the adventure's answers come as plain
// lines, in order, each once, with no escape sequence anywhere.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The lines of a text, without a carriage return at their ends and without
// the blanks before them.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.erase(0, line.find_first_not_of(' '));
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// Every expected line is in the output once, and they come in this order.
void expect_in_order_once(const std::string& output, const std::vector<std::string>& expected) {
    const auto lines = lines_of(output);
    std::size_t last = 0;
    bool first = true;
    for (const std::string& want : expected) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == want) at.push_back(i);
        }
        ASSERT_EQ(at.size(), 1u) << "\"" << want << "\" in:\n" << output;
        EXPECT_TRUE(first || at[0] > last) << "\"" << want << "\" out of order in:\n" << output;
        last = at[0];
        first = false;
    }
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
}

// The environment of a run without a display: TERM as given (none for nullopt).
std::vector<std::string> environment(std::optional<std::string> term) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "ZORBLATT_MUTE=1", "SDL_AUDIODRIVER=dummy"};
    if (term) env.push_back("TERM=" + *term);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    for (auto& w : words) out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

// Waits for the process to end; kills it when it has not within the bound
// (a guard against a hang, not a measure of speed). Its exit status, or -1.
int wait_exit(pid_t pid, int seconds = 60) {
    const auto give_up = Clock::now() + std::chrono::seconds(seconds);
    int st = 0;
    while (::waitpid(pid, &st, WNOHANG) == 0) {
        if (Clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &st, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A program of the disk on a pseudo-terminal of 80x25. The test keeps the
// terminal's own side open too, to see its settings.
class PtyRun {
public:
    PtyRun(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
           const fs::path& disk = ZORBLATT_DISK_DIR) {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        before_ = settings();
        const std::string path = (disk / program).string();
        const std::string folder = disk.string();
        args.insert(args.begin(), program);
        auto argv = pointers(args);
        auto envp = pointers(env);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(master_);
            if (::login_tty(slave_) != 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
            ::execve(path.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~PtyRun() {
        if (pid_ > 0 && status_ == -2) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    bool ok() const { return pid_ > 0; }

    // Reads what the program writes until `text` is in it.
    bool wait_for(const std::string& text, int seconds = 30) {
        const auto give_up = Clock::now() + std::chrono::seconds(seconds);
        while (output_.find(text) == std::string::npos && Clock::now() < give_up) read_some(100);
        return output_.find(text) != std::string::npos;
    }
    void type(std::string_view keys) { [[maybe_unused]] auto n = ::write(master_, keys.data(), keys.size()); }
    void signal(int sig) { ::kill(pid_, sig); }
    // Waits for the exit status, reading what comes meanwhile.
    int end() {
        const auto give_up = Clock::now() + std::chrono::seconds(60);
        int st = 0;
        while (::waitpid(pid_, &st, WNOHANG) == 0) {
            if (Clock::now() > give_up) return -1;
            read_some(20);
        }
        while (read_some(0)) {}
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
        return status_;
    }
    termios settings() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    const termios& settings_before() const { return before_; }
    const std::string& output() const { return output_; }

private:
    // False when nothing more came within the time.
    bool read_some(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1, slave_ = -1;
    int status_ = -2;  // -2: not ended
    termios before_{};
    std::string output_;
};

// A program of the disk with its keys from a pipe and its output to a pipe.
// With stdout_file, standard output goes to that file instead, and
// `output` is what standard error says.
struct PipeRun {
    int status = -1;
    std::string output;

    PipeRun(const std::string& program, std::vector<std::string> args, const std::string& keys,
            const char* stdout_file = nullptr, const std::vector<std::string>& more_env = {}) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        const std::string path = (fs::path(ZORBLATT_DISK_DIR) / program).string();
        args.insert(args.begin(), program);
        auto argv = pointers(args);
        auto env = environment("xterm-256color");
        env.insert(env.end(), more_env.begin(), more_env.end());
        auto envp = pointers(env);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            if (stdout_file) {
                const int file = ::open(stdout_file, O_WRONLY);
                ::dup2(file, 1);
                ::dup2(out[1], 2);
            } else {
                ::dup2(out[1], 1);
            }
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
            ::execve(path.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // All keys at once, then the end of the input.
        [[maybe_unused]] auto n = ::write(in[1], keys.data(), keys.size());
        ::close(in[1]);
        char buf[4096];
        for (ssize_t got; (got = ::read(out[0], buf, sizeof buf)) > 0;)
            output.append(buf, static_cast<std::size_t>(got));
        ::close(out[0]);
        status = wait_exit(pid);
    }
};

const std::vector<std::string> quiz_lines = {
    "QUIZZARD TEST",
    "Question #  1",
    "How do you spell relief?",
    "Question #  2",
    "Is that your nose, or are you eating a banana?",
    "WRONG",
};

const std::vector<std::string> adventure_answers = {
    "GLITTRIX",
    "---> get treasure",
    "OK.",
    "---> inv",
    "You are carrying:",
    "---> help",
    "I think you're beyond help.",
    "---> dance",
    "I don't understand.",
};

TEST(LineMode, QuizUnderADumbTerminalIsLines) {
    PtyRun run("quizzard", {}, environment("dumb"));
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.wait_for("any other key to begin.")) << run.output();
    run.type("x");
    ASSERT_TRUE(run.wait_for("How do you spell relief?")) << run.output();
    run.type("d");
    ASSERT_TRUE(run.wait_for("<Space Bar> to continue.")) << run.output();
    run.type(" ");
    ASSERT_TRUE(run.wait_for("eating a banana?")) << run.output();
    run.type("c");
    ASSERT_TRUE(run.wait_for("WRONG")) << run.output();
    run.type("\x1dq");  // Ctrl-] q leaves
    EXPECT_EQ(run.end(), 0);
    expect_in_order_once(run.output(), quiz_lines);
}

TEST(LineMode, AdventureWithNoTermIsLines) {
    PtyRun run("glittrix", {}, environment(std::nullopt));
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.wait_for("Press any key to start.")) << run.output();
    run.type("x");
    ASSERT_TRUE(run.wait_for("Visible objects:  Treasure")) << run.output();
    struct Step {
        const char* command;
        const char* answer;
    } steps[] = {{"get treasure\r", "OK."},
                 {"inv\r", "You are carrying:"},
                 {"help\r", "beyond help."},
                 {"dance\r", "I don't understand."}};
    for (const Step& s : steps) {
        if (std::string_view(s.command) == "inv\r") {
            // Typed slowly, with pauses longer than the screen takes to be still.
            for (const char c : std::string_view(s.command)) {
                run.type(std::string(1, c));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        } else {
            run.type(s.command);
        }
        ASSERT_TRUE(run.wait_for(s.answer)) << run.output();
    }
    for (const std::string part : {"---> i", "---> in"}) {
        EXPECT_EQ(run.output().find(part + "\r\n"), std::string::npos) << run.output();
        EXPECT_EQ(run.output().find(part + "\n"), std::string::npos) << run.output();
    }
    run.type("\x1dq");
    EXPECT_EQ(run.end(), 0);
    expect_in_order_once(run.output(), adventure_answers);
}

TEST(LineMode, TheTerminalIsPutBackOnEveryWayOut) {
    auto keys_raw = [](const termios& t) { return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0; };
    auto same = [](const termios& a, const termios& b) {
        return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag;
    };
    for (const int sig : {0, SIGTERM, SIGHUP}) {
        PtyRun run("glittrix", {"--terminal=lines"}, environment("xterm"));
        ASSERT_TRUE(run.ok());
        ASSERT_TRUE(run.wait_for("Press any key to start.")) << run.output();
        EXPECT_TRUE(keys_raw(run.settings())) << sig;
        // Output as the terminal had it: a line feed still makes a new line.
        EXPECT_EQ(run.settings().c_oflag, run.settings_before().c_oflag) << sig;
        if (sig == 0) {
            run.type("\x1dq");
            EXPECT_EQ(run.end(), 0);
        } else {
            run.signal(sig);
            EXPECT_EQ(run.end(), 128 + sig);
        }
        EXPECT_TRUE(same(run.settings(), run.settings_before())) << sig;
    }
}

TEST(LineMode, ThroughPipesTheKeysAreTypedAsTheScreensAskForThem) {
    // Lines that cannot be written end the run with a message and status 2.
    const PipeRun full("quizzard", {"--terminal=lines"}, "xd c", "/dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.output, "quizzard: cannot write the screen's lines: " + std::string(std::strerror(ENOSPC)) + "\n");
    // The same with a recording running: the recording is written, the lines' failure still told.
    const fs::path gif = fs::temp_directory_path() / ("lines-recorded-" + std::to_string(::getpid()) + ".gif");
    const PipeRun recorded("quizzard", {"--terminal=lines"}, "xd c", "/dev/full", {"ZORBLATT_RECORD=" + gif.string()});
    EXPECT_EQ(recorded.status, 2);
    EXPECT_NE(recorded.output.find("cannot write the screen's lines"), std::string::npos) << recorded.output;
    EXPECT_TRUE(fs::exists(gif));
    fs::remove(gif);

    const PipeRun quiz("quizzard", {"--terminal=lines"}, "xd c");
    EXPECT_EQ(quiz.status, 0) << quiz.output;
    expect_in_order_once(quiz.output, quiz_lines);

    // Lines of keys end as a terminal's Enter does, or as text files' lines do.
    const PipeRun adventure("glittrix", {"--terminal=lines"}, "xget treasure\rinv\nhelp\r\ndance\n");
    EXPECT_EQ(adventure.status, 0) << adventure.output;
    expect_in_order_once(adventure.output, adventure_answers);
}

// The disk in a folder of its own, its files linked but for main.PAC, a
// copy whose return marker says a fresh start: the menu plays its title.
struct FreshDisk {
    fs::path folder = fs::temp_directory_path() / ("lines-fresh-" + std::to_string(::getpid()));
    FreshDisk() {
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(ZORBLATT_DISK_DIR)) {
            const fs::path to = folder / entry.path().filename();
            if (entry.path().filename() == "main.PAC") {
                fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
                std::fstream f(to, std::ios::in | std::ios::out | std::ios::binary);
                f.seekp(7776);  // the return marker
                f.put('\0');
            } else {
                fs::create_symlink(entry.path(), to);
            }
        }
    }
    ~FreshDisk() { fs::remove_all(folder); }
};

TEST(LineMode, TheMenusTitleIsWrittenOnlyWhereItStandsStill) {
    // Every line the title and the menu can be written as, each a moment
    // a row of them stands still; a line written while the picture moves
    // would be a part of one of these, or a mix of two moments. The
    // loading text may stand still long enough to be written too.
    const std::vector<std::string> still = {"This rather lengthy incoherent sentence",
                                            "is here for the express purpose of",
                                            "giving you something to read while you",
                                            "sit and wait for yet another big and",
                                            "stupid file to load from your disk drive",
                                            "so there is no need at all to read it,",
                                            "understand it, remember it or tell your",
                                            "friends about it, and if by some chance",
                                            "you have read this far anyway, then",
                                            "just forget I said it.",
                                            "psst",
                                            "BIT",
                                            "look",
                                            "A TITLE",
                                            "(NOT THIS ONE)",
                                            "THIS ONE:",
                                            "the collection",
                                            "no refunds.",
                                            "look                   FUN-METER",
                                            "MAX",
                                            "LOT",
                                            "BIT   PROGRAMS",
                                            "LOW",
                                            "NIL   \u2190NOW",
                                            "NINE",
                                            "LOT    NEARLY",
                                            "A>GO                             DO",
                                            "PRESS THE                       NOT",
                                            "BUTTON                LOW       PUSH",
                                            "\u2191 BUTTON",
                                            "ZORBLATT            MAIN MENU",
                                            "The keys, and what they do:",
                                            "\u2191  \u2193       scroll the list",
                                            "Home       back to the top of it",
                                            "PgUp       the entry before",
                                            "PgDn       the entry after",
                                            "a to i     start that entry",
                                            "Esc        leave, if you must",
                                            "\u2193 the entries \u2193",
                                            "Nine entries. Choose one wisely.",
                                            "a  idiot     the test you cannot pass",
                                            "b  quizzard  the quiz: 20 questions",
                                            "c  eraser    erases. that is all.",
                                            "d  junkmail  mail you never ordered",
                                            "e  zilwok    nobody knows. try it.",
                                            "Nothing here is urgent.",
                                            "key name: (Enter types it, Esc cancels; q alone leaves)"};
#if defined(__SANITIZE_ADDRESS__)
    // The rule is one of wall-clock stillness: under the sanitizers the title
    // draws several times slower, and a stall in its drawing is a still moment.
    GTEST_SKIP() << "the title's pace in real time is the built program's, not the sanitizers'";
#endif
    const FreshDisk disk;
    PtyRun run("zorblatt", {}, environment("dumb"), disk.folder);
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.wait_for("Nothing here is urgent.", 90)) << run.output();
    run.type("\x1dq");
    EXPECT_EQ(run.end(), 0);
    for (const std::string& line : lines_of(run.output())) {
        if (line.empty()) continue;
        EXPECT_NE(std::find(still.begin(), still.end(), line), still.end())
            << "\"" << line << "\" is no still moment of the title or the menu, in:\n"
            << run.output();
    }
    expect_in_order_once(run.output(), {"A TITLE", "THIS ONE:", "no refunds.", "ZORBLATT            MAIN MENU",
                                        "Nine entries. Choose one wisely.", "Nothing here is urgent."});
}

// The question page of a recorded quiz screen: the question's number, its
// text and its four answers, as lines (the choice the screen marks read in
// the case the page first shows it in, lower).
std::vector<std::string> question_page(int q) {
    char name[32];
    std::snprintf(name, sizeof name, "all_wrong-q%02d.txt", q);
    std::ifstream in(fs::path(ZORBLATT_SCENARIOS_DIR) / "quizzard" / name);
    std::vector<std::string> page;
    std::string line;
    for (int row = 1; std::getline(in, line) && row <= 16; ++row) {
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) page.push_back(line);
    }
    return page;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(LineMode, TheWholeQuizWritesEveryQuestionWithItsFourAnswersOnceInOrder) {
    std::string keys = "x";
    for (int q = 1; q <= 20; ++q) keys += "a ";
    const PipeRun quiz("quizzard", {"--terminal=lines"}, keys);
    ASSERT_EQ(quiz.status, 0) << quiz.output;
    const auto lines = lines_of(quiz.output);
    for (int q = 1; q <= 20; ++q) {
        const std::vector<std::string> page = question_page(q);
        ASSERT_GE(page.size(), 6u) << q;
        ASSERT_EQ(
            std::count_if(page.begin(), page.end(), [](const std::string& l) { return l.size() > 2 && l[1] == '.'; }),
            4)
            << q;
        // The page's lines, from its number on to the prompt for the answer.
        const auto from = std::find(lines.begin(), lines.end(), page[0]);
        ASSERT_NE(from, lines.end()) << page[0] << " in:\n" << quiz.output;
        const auto to = std::find(from, lines.end(), "Press [A] [B] [C] [D]  < >");
        std::vector<std::string> written;
        for (auto l = from; l != to; ++l) written.push_back(lower(*l));
        auto at = written.begin();
        for (const std::string& want : page) {
            EXPECT_EQ(std::count(written.begin(), written.end(), lower(want)), 1) << "\"" << want << "\" in:\n"
                                                                                  << quiz.output;
            const auto found = std::find(at, written.end(), lower(want));
            EXPECT_NE(found, written.end()) << "\"" << want << "\" out of order in:\n" << quiz.output;
            if (found != written.end()) at = found;
        }
        EXPECT_EQ(std::count(lines.begin(), lines.end(), page[0]), 1) << page[0];
    }
}

TEST(LineMode, TheMazesMenuAnswerIsWrittenWhileItsCounterRuns) {
    PtyRun run("mazelock", {}, environment("dumb"));
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.wait_for("Enter Selection\r\n")) << run.output();
    run.type("1");
    ASSERT_TRUE(run.wait_for("Please wait while I generate the maze.")) << run.output();
    ASSERT_TRUE(run.wait_for("Enter Selection 1")) << run.output();
    // The counter's first run ends with its pause: not reached yet.
    EXPECT_EQ(run.output().find("Calculating"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find("Whoops"), std::string::npos) << run.output();
    ASSERT_TRUE(run.wait_for("Whoops, where was I?")) << run.output();
    run.type("\x1dq");
    EXPECT_EQ(run.end(), 0);
    expect_in_order_once(run.output(), {"Enter Selection", "Enter Selection 1",
                                        "Please wait while I generate the maze.", "Whoops, where was I?"});
    const auto lines = lines_of(run.output());
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Calculating"); }), 1)
        << run.output();
}

}  // namespace
