// The sound device through SDL's disk audio driver, which writes the stream
// it plays to a file: after a long silence the device is closed, and a tone
// opens it again on time, whole and without a click.
#include "speaker_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace console {
namespace {

std::vector<std::int16_t> read_samples(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TEST(SpeakerStream, ToneAfterALongSilenceOpensTheDeviceAgainOnTimeWholeAndWithoutAClick) {
    std::string dir_template = (std::filesystem::temp_directory_path() / "speaker-stream-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir_template.data()), nullptr);
    const std::filesystem::path dir = dir_template;
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    // The device writes each opening's stream to the file named at that opening.
    ::setenv("SDL_DISKAUDIOFILE", (dir / "before.raw").c_str(), 1);
    constexpr double latency_ms = 100, pause_after_ms = 300;
    auto stream = SpeakerStream::open(false, latency_ms, pause_after_ms);
    ASSERT_NE(stream, nullptr);
    const int rate = stream->rate();
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const auto since_start = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    stream->start();

    // Quiet from the start: the device closes after pause_after_ms.
    double before_close = 0, after_close = 0;
    while (!stream->paused() && since_start() < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        before_close = since_start();
        stream->pause_when_quiet();
        after_close = since_start();
    }
    ASSERT_TRUE(stream->paused());
    EXPECT_GE(before_close, pause_after_ms);
    ::setenv("SDL_DISKAUDIOFILE", (dir / "after.raw").c_str(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    // A tone of 200 ms at 440 Hz, given 150 ms ahead as a program running
    // ahead of real time gives it.
    const double called = since_start();
    const double at = called + 150;
    stream->speaker(at, 440.0f);
    stream->speaker(at + 200, 0.0f);
    const double returned = since_start();
    EXPECT_FALSE(stream->paused());
    stream->drain();
    stream.reset();

    const auto before = read_samples(dir / "before.raw");
    const auto after = read_samples(dir / "after.raw");
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(before.empty());
    for (const std::int16_t s : before) ASSERT_EQ(s, 0);
    std::size_t start = 0;
    while (start < after.size() && after[start] == 0) ++start;
    ASSERT_LT(start, after.size()) << "no tone after the silence";

    // Whole: as long as its edges say, up to two samples of ramp more, and
    // nothing after it.
    AudioClock clock(rate);
    clock.anchor(0.0, std::llround(latency_ms * rate / 1000.0));
    const auto length = clock.sample_at(at + 200) - clock.sample_at(at);
    std::size_t end = start;
    while (end < after.size() && after[end] != 0) ++end;
    EXPECT_GE(static_cast<std::int64_t>(end - start), length);
    EXPECT_LE(static_cast<std::int64_t>(end - start), length + 2);
    for (std::size_t i = end; i < after.size(); ++i) ASSERT_EQ(after[i], 0) << "sample " << i;
    int sign_changes = 0;
    for (std::size_t i = start + 1; i < end; ++i) sign_changes += (after[i] > 0) != (after[i - 1] > 0);
    EXPECT_NEAR(sign_changes, 2 * 440 * 0.2, 2);

    // No click: from rest, the first sample is one step of the ramp.
    const double step =
        2.0 * SpeakerSynth::amplitude_for_volume(SpeakerSynth::default_volume) / SpeakerSynth::ramp_samples;
    EXPECT_LE(std::abs(after[start]), std::lround(step) + 1);

    // On time: on the stream's own timeline, which went on in step with real
    // time while the device was closed, the tone starts at its sample. The
    // closed stretch is then the time between the close and the opening,
    // which lie within the calls that made them.
    const auto closed =
        clock.sample_at(at) - static_cast<std::int64_t>(before.size()) - static_cast<std::int64_t>(start);
    const double closed_ms = static_cast<double>(closed) * 1000.0 / rate;
    EXPECT_GE(closed_ms, called - after_close - 1);
    EXPECT_LE(closed_ms, returned - before_close + 1);
}

}  // namespace
}  // namespace console
