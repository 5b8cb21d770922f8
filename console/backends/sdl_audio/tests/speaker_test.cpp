// The speaker's sample stream: exact tone edges, no gaps, no clicks.
#include "speaker_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace console {
namespace {

constexpr int rate = 48000;
constexpr int level = 10922;  // a third of full scale, the level these tests give

std::vector<std::int16_t> render(SpeakerSynth& s, std::size_t n) {
    std::vector<std::int16_t> out(n);
    s.render(out.data(), n);
    return out;
}

// Virtual times of a run of tones as the console makes them: each starts
// where the one before it ended.
std::vector<double> tone_times(int count, double ticks) {
    std::vector<double> t{0.0};
    double now = 0;
    for (int i = 0; i < count; ++i) {
        now += ticks * 1000.0 / 18.2;
        t.push_back(now);
    }
    return t;
}

TEST(AudioClock, PositionsComeFromAbsoluteTimesSoShortTonesDoNotDrift) {
    AudioClock clock(rate);
    clock.anchor(0.0, 2400);
    EXPECT_EQ(clock.sample_at(0.0), 2400);
    EXPECT_EQ(clock.sample_at(1000.0), 50400);
    EXPECT_EQ(clock.sample_at(-50.0), 0);
    clock.anchor(250.0, 100);
    EXPECT_EQ(clock.sample_at(250.0), 100);
    EXPECT_EQ(clock.sample_at(251.0), 148);

    // 174 tones of 0.1 tick: 263 or 264 samples each, 45890 in all (one
    // rounding for the whole run, where rounding each tone would give 45936).
    clock.anchor(0.0, 0);
    const auto t = tone_times(174, 0.1f);
    for (std::size_t i = 1; i < t.size(); ++i) {
        const auto len = clock.sample_at(t[i]) - clock.sample_at(t[i - 1]);
        EXPECT_TRUE(len == 263 || len == 264) << i << ": " << len;
    }
    EXPECT_EQ(clock.sample_at(t.back()) - clock.sample_at(t.front()), 45890);
}

struct Tone {
    std::int64_t start, end;
    float hz;
};

// Each tone starts on its first sample with the first step of its ramp and
// ends on its last: the edge takes two more samples down to silence, and
// nothing in between is zero.
TEST(SpeakerSynth, TonesStartAndEndOnTheirSamples) {
    // Lengths keep the wave away from a swing at the end of each tone.
    const std::vector<std::vector<Tone>> cases = {
        {{1000, 2000, 100.0f}},
        {{10, 1010, 400.0f}, {2000, 2500, 1000.0f}},
        {{300, 1300, 100.0f}, {1303, 1803, 1000.0f}},  // a gap of one sample after the ramp
    };
    for (const auto& tones : cases) {
        SpeakerSynth s(rate, 32767.0 / 3.0);
        for (const Tone& t : tones) {
            s.add_edge(t.start, t.hz);
            s.add_edge(t.end, 0.0f);
        }
        const auto out = render(s, 4000);
        for (const Tone& t : tones) {
            SCOPED_TRACE(testing::Message() << t.hz << " Hz from " << t.start << " to " << t.end);
            const auto at = [&](std::int64_t i) { return static_cast<int>(out[static_cast<std::size_t>(i)]); };
            EXPECT_EQ(at(t.start - 1), 0);
            EXPECT_EQ(at(t.start), 4369);  // first ramp step up, 0.4 of the level
            for (std::int64_t i = t.start; i < t.end + 2; ++i) ASSERT_NE(at(i), 0) << i;
            EXPECT_EQ(std::abs(at(t.end - 1)), level);
            EXPECT_EQ(std::abs(at(t.end)), 6553);
            EXPECT_EQ(std::abs(at(t.end + 1)), 2184);
            EXPECT_EQ(at(t.end + 2), 0);
        }
        for (std::int16_t v : out) ASSERT_LE(std::abs(v), level);
    }
}

// Square-wave swings are ramped too, the half periods are as long as the
// pitch says, and the phase carries on from tone to tone.
TEST(SpeakerSynth, HalfPeriodsFollowThePitchAndSwingsAreRamped) {
    SpeakerSynth s(rate, 32767.0 / 3.0);
    s.add_edge(0, 100.0f);     // half period 240 samples
    s.add_edge(1200, 400.0f);  // half period 60 samples
    s.add_edge(2400, 0.0f);
    const auto out = render(s, 2500);
    std::vector<std::int64_t> swings;  // where the sign changes
    for (std::size_t i = 1; i < 2400; ++i) {
        if ((out[i] > 0) != (out[i - 1] > 0)) swings.push_back(static_cast<std::int64_t>(i));
        ASSERT_LE(std::abs(out[i] - out[i - 1]), 4370) << i;  // no step larger than one ramp step
    }
    ASSERT_GE(swings.size(), 4u + 19u);
    for (std::size_t k = 1; k < 5; ++k) EXPECT_NEAR(static_cast<double>(swings[k] - swings[k - 1]), 240.0, 1.0);
    for (std::size_t k = swings.size() - 10; k < swings.size(); ++k) {
        EXPECT_NEAR(static_cast<double>(swings[k] - swings[k - 1]), 60.0, 1.0);
    }
}

TEST(SpeakerSynth, RunOfShortTonesIsOneSweepWithoutGaps) {
    AudioClock clock(rate);
    clock.anchor(0.0, 1000);
    SpeakerSynth s(rate, 32767.0 / 3.0);
    const auto t = tone_times(174, 0.1f);
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        // The console gives each tone its start and its end; the next tone
        // starts at the very time the last one ended.
        s.add_edge(clock.sample_at(t[i]), 200.0f + 10.0f * static_cast<float>(i));
        s.add_edge(clock.sample_at(t[i + 1]), 0.0f);
    }
    const auto out = render(s, 48000);
    const std::int64_t first = 1000, end = 1000 + 45890;
    EXPECT_EQ(out[first - 1], 0);
    for (std::int64_t i = first; i < end; ++i) ASSERT_NE(out[static_cast<std::size_t>(i)], 0) << "gap at " << i;
    for (std::int64_t i = end + 2; i < 48000; ++i) ASSERT_EQ(out[static_cast<std::size_t>(i)], 0) << i;
}

TEST(SpeakerSynth, SilentPitchesAndEdgeOrder) {
    struct Case {
        const char* what;
        float hz;
    };
    const Case silent[] = {
        {"zero", 0.0f},
        {"negative", -440.0f},
        {"above half the sample rate", 32767.0f},
        {"not a number", std::numeric_limits<float>::quiet_NaN()},
        {"infinite", std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : silent) {
        SpeakerSynth s(rate, 32767.0 / 3.0);
        s.add_edge(0, c.hz);
        s.add_edge(500, 0.0f);
        for (std::int16_t v : render(s, 1000)) ASSERT_EQ(v, 0) << c.what;
        EXPECT_TRUE(s.silent()) << c.what;
    }

    // An edge before the last one moves up to it; one at the same place replaces it.
    SpeakerSynth s(rate, 32767.0 / 3.0);
    s.add_edge(100, 440.0f);
    s.add_edge(50, 0.0f);  // at 100: replaces the tone
    s.add_edge(200, 1000.0f);
    EXPECT_EQ(s.last_edge(), 200);
    const auto out = render(s, 300);
    for (std::size_t i = 0; i < 200; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_NE(out[200], 0);
    EXPECT_FALSE(s.silent());

    // An edge in the already rendered past starts at once.
    s.add_edge(10, 0.0f);
    EXPECT_EQ(s.last_edge(), 300);
    render(s, 10);
    EXPECT_TRUE(s.silent());
}

TEST(SpeakerSynth, MutingKeepsTheTimelineAndRampsBothWays) {
    SpeakerSynth s(rate, 32767.0 / 3.0);
    s.set_muted(true);
    s.add_edge(100, 100.0f);
    s.add_edge(1100, 0.0f);
    for (std::int16_t v : render(s, 600)) ASSERT_EQ(v, 0);
    s.set_muted(false);
    const auto rest = render(s, 1000);  // samples 600-1599
    EXPECT_EQ(std::abs(rest[0]), 4369);
    for (std::size_t i = 0; i < 502; ++i) ASSERT_NE(rest[i], 0) << i;
    for (std::size_t i = 502; i < rest.size(); ++i) ASSERT_EQ(rest[i], 0) << i;
    s.add_edge(1700, 100.0f);
    render(s, 200);
    s.set_muted(true);
    const auto fading = render(s, 4);
    EXPECT_EQ(std::abs(fading[0]), 6553);
    EXPECT_EQ(std::abs(fading[1]), 2184);
    EXPECT_EQ(fading[2], 0);
}

TEST(SpeakerSynth, BlocksOfAnySizeGiveTheSameStream) {
    auto build = [] {
        auto s = std::make_unique<SpeakerSynth>(rate);
        s->add_edge(37, 523.25f);
        s->add_edge(1500, 659.25f);
        s->add_edge(2600, 0.0f);
        s->add_edge(2900, 783.99f);
        s->add_edge(4000, 0.0f);
        return s;
    };
    auto whole = build();
    const auto expected = render(*whole, 5000);
    auto blocks = build();
    std::vector<std::int16_t> got;
    for (std::size_t n : {512u, 7u, 1u, 1000u, 2480u, 1000u}) {
        const auto part = render(*blocks, n);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace console
