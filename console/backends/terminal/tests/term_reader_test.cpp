// The input reader: when an unfinished escape sequence is read as the keys
// it holds, and a pipe's lines of text as keys.
#include "term_reader.h"

#include <console_keys>

#include <gtest/gtest.h>

#include <unistd.h>

namespace console::term {
namespace {

using keys::character;
using keys::extended;
using Clock = InputReader::Clock;
using std::chrono::milliseconds;

// Keeps the order of the keys and leaves out the terminal's replies, which have no key text.
std::vector<std::string> key_texts(const std::vector<InputEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        if (e.kind == InputEvent::Kind::key) out.push_back(pc_keyboard::key_text(e.key));
    }
    return out;
}

// Time is passed in as a value, so the test never sleeps and can check both sides of the limit
// exactly: 49 ms after the last byte still waits, 50 ms flushes.
TEST(InputReader, AnUnfinishedSequenceWaitsForTheTimeoutAfterItsLastByte) {
    struct Case {
        const char* what;
        std::vector<std::string> parts;  // bytes coming 30 ms apart
        int taken_after_ms;              // after the last part
        std::vector<std::string> keys;   // typed by then
        bool still_waiting;
    } cases[] = {
        {"a lone Esc before the timeout", {"\x1b"}, 49, {}, true},
        {"a lone Esc at the timeout", {"\x1b"}, 50, {character(27)}, false},
        {"Esc and a letter at the timeout are Alt and the letter", {"\x1bx"}, 50, {extended(45)}, false},
        {"the rest of a sequence in time", {"\x1b[", "A"}, 0, {extended(keys::up)}, false},
        // The timeout runs from the last byte, not the first.
        {"a sequence cut over two reads", {"\x1b", "["}, 49, {}, true},
        {"plain keys at once", {"ab"}, 0, {"a", "b"}, false},
    };
    for (const auto& c : cases) {
        InputReader reader(50);
        const Clock::time_point t0{};
        Clock::time_point t = t0;
        std::vector<InputEvent> events;
        for (const auto& part : c.parts) {
            reader.add(part, t);
            // Taking after every part checks that an unfinished sequence survives a take. With Esc
            // at 0 ms and [ at 30 ms, the last take comes at 79 ms: past 50 ms from the Esc, but
            // short of the 80 ms that the second byte allows.
            for (auto& e : reader.take(t)) events.push_back(std::move(e));
            t += milliseconds(30);
        }
        // The loop moves on 30 ms after the last part too; stepping back makes t the time of the
        // last byte, from which the timeout is counted.
        t -= milliseconds(30);
        for (auto& e : reader.take(t + milliseconds(c.taken_after_ms))) events.push_back(std::move(e));
        EXPECT_EQ(key_texts(events), c.keys) << c.what;
        EXPECT_EQ(reader.waiting(), c.still_waiting) << c.what;
        // The flush time is checked only while bytes are held, as it is the moment they stop
        // waiting.
        if (c.still_waiting) {
            EXPECT_EQ(reader.flush_at(), t + milliseconds(50)) << c.what;
        }
    }
}

TEST(InputReader, TheEndOfTheInputFlushesWhatWaits) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The writing end is closed after this one byte, so that the second read below meets the end
    // of the input.
    ASSERT_EQ(::write(fds[1], "\x1b", 1), 1);
    ::close(fds[1]);
    // A timeout of 1e9 ms, over eleven days, cannot pass during the test: only the end of the
    // input can release the Esc.
    InputReader reader(1e9);
    EXPECT_EQ(reader.read(fds[0], 64), 1);
    EXPECT_TRUE(key_texts(reader.take(Clock::now())).empty());
    // The end is reported as -1, not as the 0 that the system's read returns. The Esc held since
    // the first read now comes out as a key.
    EXPECT_EQ(reader.read(fds[0], 64), -1);
    EXPECT_TRUE(reader.ended());
    EXPECT_EQ(key_texts(reader.take(Clock::now())), std::vector<std::string>{character(27)});
    EXPECT_EQ(reader.read(fds[0], 64), -1);  // not read again
    ::close(fds[0]);
}

// Each CR, LF or CR LF must give exactly one Enter. For "a\r" and then "\nb" the reader has to
// remember the CR across two adds with a take between them, or the LF would type a second Enter.
TEST(InputReader, TextLinesEndInEnterHoweverTheyEnd) {
    struct Case {
        std::vector<std::string> parts;
        std::vector<std::string> keys;
    } cases[] = {
        {{"a\nb\n"}, {"a", character(13), "b", character(13)}},
        {{"a\r\nb\r\n"}, {"a", character(13), "b", character(13)}},
        {{"a\r", "\nb"}, {"a", character(13), "b"}},  // CR LF split over two reads
        {{"\r\r"}, {character(13), character(13)}},
        {{"\n\n"}, {character(13), character(13)}},
    };
    for (const auto& c : cases) {
        InputReader reader(50, true);
        std::vector<InputEvent> events;
        for (const auto& part : c.parts) {
            // The clock stands still here, so the keys must come without the help of the timeout.
            reader.add(part, Clock::time_point{});
            for (auto& e : reader.take(Clock::time_point{})) events.push_back(std::move(e));
        }
        EXPECT_EQ(key_texts(events), c.keys) << testing::PrintToString(c.parts);
    }
    // A terminal's line feed is Ctrl-J, not Enter.
    InputReader terminal(50);
    terminal.add("\n", Clock::time_point{});
    EXPECT_EQ(key_texts(terminal.take(Clock::time_point{})), std::vector<std::string>{character(10)});
}

}  // namespace
}  // namespace console::term
