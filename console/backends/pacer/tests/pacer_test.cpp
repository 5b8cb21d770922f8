// The pace of the real-time back-ends, on a clock the test moves by hand.
#include "pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

struct Sink : InputSink {
    std::vector<std::string> keys;
    int quits = 0;
    void key(std::string text) override { keys.push_back(std::move(text)); }
    void snap(std::string_view) override {}
    void quit() override { ++quits; }
};

struct Pacing : ::testing::Test {
    double host = 1000;  // host milliseconds
    Pacer pacer{[this] { return host; }};
};

TEST_F(Pacing, VirtualTimeZeroIsTheStartAndEachProgramsStart) {
    EXPECT_DOUBLE_EQ(pacer.ahead_ms(0), 0);
    EXPECT_DOUBLE_EQ(pacer.ahead_ms(40), 40);
    host += 30;
    EXPECT_DOUBLE_EQ(pacer.ahead_ms(40), 10);
    EXPECT_DOUBLE_EQ(pacer.keep_pace(40), 10);
    host += 100;  // 90 ms behind: within the lag allowed, real time keeps its origin
    EXPECT_DOUBLE_EQ(pacer.keep_pace(40), -90);
    EXPECT_DOUBLE_EQ(pacer.ahead_ms(40), -90);
    // The next program's time 0 is now, whatever the last one's clock said.
    host += 5000;
    pacer.restart();
    EXPECT_DOUBLE_EQ(pacer.ahead_ms(0), 0);
    EXPECT_DOUBLE_EQ(pacer.ahead_ms(16), 16);
}

TEST_F(Pacing, AProgramFarBehindIsLetGoNotHurried) {
    const struct {
        double behind;
        double returned;
        double ahead_after;  // of the same virtual time, once the rule applied
    } cases[] = {
        {0, 0, 0},
        {250, -250, -250},  // exactly the lag allowed: kept
        {250.5, 0, 0},      // past it: real time goes on from here
        {4000, 0, 0},
    };
    for (const auto& c : cases) {
        Pacer p{[this] { return host; }};
        host += 100 + c.behind;
        EXPECT_DOUBLE_EQ(p.keep_pace(100), c.returned) << c.behind;
        EXPECT_DOUBLE_EQ(p.ahead_ms(100), c.ahead_after) << c.behind;
        // Later times count from the new origin.
        EXPECT_DOUBLE_EQ(p.ahead_ms(150), c.ahead_after + 50) << c.behind;
    }
    // A program woken early goes on from where it is.
    pacer.go_on_from(500);
    EXPECT_DOUBLE_EQ(pacer.ahead_ms(500), 0);
}

TEST_F(Pacing, KeysWaitInOrderUpToTheCapAndTheCloseComesOnce) {
    Sink sink;
    pacer.deliver(sink);
    EXPECT_TRUE(sink.keys.empty());
    EXPECT_EQ(sink.quits, 0);

    pacer.add_key("");
    EXPECT_FALSE(pacer.keys_waiting());
    for (int i = 0; i < 70; ++i) pacer.add_key(std::to_string(i));
    EXPECT_TRUE(pacer.keys_waiting());
    pacer.close();
    // Each key is seen just before the sink takes it (the page logs it so).
    std::vector<std::string> seen;
    std::size_t taken_when_seen = 0;
    EXPECT_EQ(pacer.deliver(sink,
                            [&](const std::string& k) {
                                if (seen.size() == sink.keys.size()) ++taken_when_seen;
                                seen.push_back(k);
                            }),
              Pacer::max_waiting_keys);
    EXPECT_EQ(seen, sink.keys);
    EXPECT_EQ(taken_when_seen, Pacer::max_waiting_keys);
    ASSERT_EQ(sink.keys.size(), Pacer::max_waiting_keys);
    EXPECT_EQ(sink.keys.front(), "0");
    EXPECT_EQ(sink.keys.back(), "63");  // the first 64 kept, later ones lost
    EXPECT_EQ(sink.quits, 1);
    EXPECT_FALSE(pacer.keys_waiting());

    // After a delivery the queue takes keys again; the close is not said twice.
    pacer.add_key("x");
    EXPECT_EQ(pacer.deliver(sink), 1U);
    EXPECT_EQ(sink.keys.back(), "x");
    EXPECT_EQ(sink.quits, 1);
    EXPECT_TRUE(pacer.closed());

    pacer.add_key("y");
    pacer.drop_keys();
    EXPECT_TRUE(pacer.take_keys().empty());
}

}  // namespace
}  // namespace console
