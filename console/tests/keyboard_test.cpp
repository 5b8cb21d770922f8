// The keyboard buffer, the three ways of reading it, and how a key script
// feeds it: type-ahead, waits, snaps and the end of the script.
#include <console_testing>

#include "headless_backend.h"
#include "keyscript.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using console::Console;
using console::ProgramStop;
using console::testing::run_program;

TEST(Keys, TypeAheadReadKeyAndWaitKey) {
    std::vector<std::string> got;
    auto r = run_program(
        [&](Console& con) {
            got.push_back(con.read_key());  // a
            got.push_back(con.read_key());  // F1 as NUL + 59
            got.push_back(con.wait_key());  // Shift-F1: NUL only
            got.push_back(con.wait_key());  // B
            got.push_back(con.read_key());  // nothing left before the wait
        },
        {.keys = "a<F1><Shift-F1>B<wait:10>z"});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "a");
    EXPECT_EQ(got[1], std::string("\0;", 2));
    EXPECT_EQ(got[2], std::string(1, '\0'));
    EXPECT_EQ(got[3], "B");
    EXPECT_EQ(got[4], "");
    EXPECT_EQ(r.reason, ProgramStop::Reason::ended);
}

TEST(Keys, AWaitLetsVirtualTimePassWithNoKey) {
    double got_at = 0;
    run_program(
        [&](Console& con) {
            con.wait_key();
            const double start = con.now_ms();
            int empty = 0;
            while (con.read_key().empty()) ++empty;
            got_at = con.now_ms() - start;
            EXPECT_GT(empty, 100);
        },
        {.keys = "x<wait:500>y"});
    EXPECT_GE(got_at, 500.0);
    EXPECT_LT(got_at, 520.0);
}

namespace {

// A headless back-end that counts the polls made of it. `stepping` hides
// when its next input is due, so the clock goes one poll at a time.
class CountingBackend final : public console::Backend {
public:
    CountingBackend(std::string_view script, bool stepping)
        : inner_(console::parse_key_script(script).items, script.size()), stepping_(stepping) {}
    long polls = 0;
    bool realtime() const override { return false; }
    void present(const console::Frame&, bool, double) override {}
    void speaker(double, float) override {}
    void poll_input(console::InputSink& sink) override {
        ++polls;
        inner_.poll_input(sink);
    }
    bool input_exhausted() const override { return inner_.input_exhausted(); }
    void sleep_until(double) override {}
    std::optional<double> next_input_ms() const override { return stepping_ ? std::nullopt : inner_.next_input_ms(); }

private:
    console::HeadlessBackend inner_;
    bool stepping_;
};

// The virtual time at each key a program reads with wait_key or, with
// `lines`, at each line it reads with input_line; between reads it prints
// a few characters, so the clock is seldom a whole number.
std::vector<double> times_at_keys(console::Backend& backend, bool lines) {
    Console con(backend, {});
    std::vector<double> at;
    try {
        for (int i = 0;; ++i) {
            con.print_text(std::string(static_cast<std::size_t>(i % 7), '.'));
            if (lines) {
                con.input_line("?");
            } else {
                con.wait_key();
            }
            at.push_back(con.now_ms());
        }
    } catch (const ProgramStop&) {}
    return at;
}

}  // namespace

// A program blocked in wait_key or input_line does nothing while it waits:
// the clock goes straight to the end of the wait.
TEST(Waits, ABlockingWaitCostsAFewPollsWhateverItsLength) {
    for (const bool lines : {false, true}) {
        CountingBackend b("a<Enter><wait:86400000>b<Enter><wait:86400000><wait:86400000>c<Enter>", false);
        const auto at = times_at_keys(b, lines);
        EXPECT_EQ(at.size(), lines ? 3u : 6u);
        EXPECT_GT(at.back(), 3 * 86400000.0);
        EXPECT_LT(b.polls, 40) << (lines ? "input_line" : "wait_key");
    }
}

// ...and each key comes at the very time it came when the clock went one
// poll at a time. Rounding once in place of once a poll would put some keys
// a poll early or late where a wait passes a power of two.
TEST(Waits, KeysComeWhenPollingOneByOneWouldBringThem) {
    std::vector<std::string> scripts = {
        "a<wait:500>b<Enter><wait:1>c<wait:0>d<Enter>",
        "x<Enter><wait:1023.7>y<Enter><wait:2048>z<Enter><wait:0.5><wait:4096.25>q<Enter>",
        "<wait:1000>1<Enter><wait:999.9>2<wait:1>3<Enter><wait:7>4<wait:8191>5<wait:16384>6<Enter>",
        "abc<wait:3.3>def<wait:2.05>g<Enter><wait:65536>h<Enter>",
    };
    // Short runs from uneven times, each wait passing a power of two or more.
    for (int k = 1; k <= 400; ++k) {
        const std::string lead(static_cast<std::size_t>(k % 23), 'x');
        scripts.push_back(lead + "<Enter><wait:" + std::to_string(k * 7919 % 4000 + 200) + (k % 4 ? ".25" : "") +
                          ">a<Enter><wait:" + std::to_string(k * 31 % 900) + ">b<Enter>");
    }
    for (const std::string& script : scripts) {
        for (const bool lines : {false, true}) {
            CountingBackend stepped(script, true);
            CountingBackend jumped(script, false);
            ASSERT_EQ(times_at_keys(jumped, lines), times_at_keys(stepped, lines)) << script;
        }
    }
}

TEST(Keys, ASnapIsTakenWhenTheProgramNextLooksForAKey) {
    auto r = run_program(
        [](Console& con) {
            con.print_text("before");
            con.wait_key();
            con.print_text(" after");
            con.wait_key();  // the snap is written here, before "y" is read
            con.print_text(" end");
        },
        {.keys = "x<snap:middle>y"});
    ASSERT_EQ(r.snaps.count("middle"), 1u);
    EXPECT_EQ(r.snaps["middle"].row(1), "before after");
    EXPECT_EQ(r.row(1), "before after end");
}

TEST(Keys, UsedUpScriptEndsAtWaitKeyAtOnceAndAtReadKeyAfterOneSecond) {
    auto a = run_program(
        [](Console& con) {
            con.print_text("waiting");
            con.wait_key();
            ADD_FAILURE() << "wait_key returned after the script ended";
        },
        {.keys = ""});
    EXPECT_EQ(a.reason, ProgramStop::Reason::script_done);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.row(1), "waiting");

    double started = 0;
    auto b = run_program(
        [&](Console& con) {
            con.read_key();
            started = con.now_ms();
            for (;;) con.read_key();
        },
        {.keys = "k"});
    EXPECT_EQ(b.reason, ProgramStop::Reason::script_done);
    EXPECT_NEAR(b.end_ms - started, 1000.0, 2.0);
}

TEST(Keys, InputLineEchoesEditsAndKeepsCommas) {
    std::string line;
    auto r = run_program(
        [&](Console& con) {
            line = con.input_line("---> ");
            con.print_text("next");
        },
        {.keys = "go west,, yx<Backspace>oung<Left><Enter>"});
    EXPECT_EQ(line, "go west,, young");
    EXPECT_EQ(r.row(1), "---> go west,, young");
    EXPECT_EQ(r.row(2), "next");
}

TEST(Keys, InputLineBackspaceAcrossAWrappedRow) {
    std::string line;
    auto r = run_program([&](Console& con) { line = con.input_line(std::string(78, '>')); },
                         {.keys = "abc<Backspace><Backspace>Z<Enter>"});
    EXPECT_EQ(line, "aZ");
    EXPECT_EQ(r.row(1), std::string(78, '>') + "aZ");
    EXPECT_EQ(r.row(2), "");
}

TEST(Speaker, TonesAreTracedInShortestFormAndTakeTheirTime) {
    double start = 0;
    auto r = run_program(
        [&](Console& con) {
            start = con.now_ms();
            con.sound_tone(440, 0.1f);
            con.sound_tone(130, 20);
            con.beep();
        },
        {});
    const std::vector<std::string> want = {"start test", "tone 440 0.1", "tone 130 20", "beep", "exit 0"};
    EXPECT_EQ(r.trace, want);
    EXPECT_NEAR(r.end_ms - start, (0.1 + 20) * 1000.0 / 18.2 + 250.0, 0.01);
}

TEST(Chain, StopsTheProgramAndNamesTheNextOne) {
    auto r = run_program(
        [](Console& con) {
            con.chain_program("ZORBLATT");
            ADD_FAILURE() << "chain_program returned";
        },
        {});
    EXPECT_EQ(r.reason, ProgramStop::Reason::chained);
    EXPECT_EQ(r.chained_to, "ZORBLATT");
    EXPECT_EQ(r.trace[1], "chain ZORBLATT");
}

TEST(Files, NamesMatchWithoutRegardToCaseAndWritesExtend) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "Main.PAC", std::ios::binary) << "abc"; }
    run_program(
        [](Console& con) {
            auto f = con.open_file("main.pac");
            ASSERT_TRUE(f.is_open());
            std::uint8_t buf[8] = {};
            EXPECT_EQ(f.read_at(1, buf), 2u);
            EXPECT_EQ(buf[0], 'b');
            f.close();
            auto w = con.open_file("MAIN.pac", console::FileAccess::read_write);
            ASSERT_TRUE(w.is_open());
            EXPECT_TRUE(w.write_byte_at(10, 6));
            EXPECT_EQ(w.size(), 11u);
            EXPECT_FALSE(con.open_file("../etc/passwd").is_open());
            EXPECT_FALSE(con.open_file("missing.pak").is_open());
        },
        {.directory = dir});
    std::ifstream in(dir / "Main.PAC", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, std::string("abc") + std::string(7, '\0') + "\x06");
    std::filesystem::remove_all(dir);
}
