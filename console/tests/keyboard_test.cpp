// The keyboard buffer, the three ways of reading it, and how a key script
// feeds it: type-ahead, waits, snaps and the end of the script.
#include <console_testing>

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include <string>
#include <vector>

using console::Console;
using console::ProgramStop;
using console::testing::run_program;

TEST(Keys, TypeAheadReadKeyAndWaitKey) {
    std::vector<std::string> got;
    auto r = run_program(
        [&](Console& con) {
            got.push_back(con.read_key());   // a
            got.push_back(con.read_key());   // F1 as NUL + 59
            got.push_back(con.wait_key());   // Shift-F1: NUL only
            got.push_back(con.wait_key());   // B
            got.push_back(con.read_key());   // nothing left before the wait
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
    auto a = run_program([](Console& con) {
        con.print_text("waiting");
        con.wait_key();
        ADD_FAILURE() << "wait_key returned after the script ended";
    }, {.keys = ""});
    EXPECT_EQ(a.reason, ProgramStop::Reason::script_done);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.row(1), "waiting");

    double started = 0;
    auto b = run_program([&](Console& con) {
        con.read_key();
        started = con.now_ms();
        for (;;) con.read_key();
    }, {.keys = "k"});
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
    auto r = run_program(
        [&](Console& con) { line = con.input_line(std::string(78, '>')); },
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
    {
        std::ofstream(dir / "Main.PAC", std::ios::binary) << "abc";
    }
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
