// The speaker on the machine's sound device through SDL's audio: one stream
// from the start of the run to its end, each tone edge at its exact sample,
// heard a fixed latency after the virtual time it was given at. Shared by
// the back-ends that play sound.
#pragma once

#include "speaker_synth.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace console {

class SpeakerStream {
public:
    // After this long without a tone the device is closed while the program
    // goes on without one, so that its thread no longer wakes the machine.
    static constexpr double default_pause_after_ms = 2000;

    // Opens the default sound device (SDL's audio only, no video); nullptr
    // when there is none, and the program runs silent.
    static std::unique_ptr<SpeakerStream> open(bool muted, double latency_ms,
                                               double pause_after_ms = default_pause_after_ms);
    ~SpeakerStream();
    SpeakerStream(const SpeakerStream&) = delete;
    SpeakerStream& operator=(const SpeakerStream&) = delete;

    // Virtual time 0 is now; the device starts playing.
    void start();
    // Called as the program goes on (at its frames): once the stream has
    // been quiet for pause_after_ms, the device is closed. The next tone
    // opens it again with the stream at the position it would have reached
    // playing on, so the tone comes when it would have, whole, from rest.
    void pause_when_quiet();
    bool paused() const { return paused_; }
    // A new program's virtual time 0 is now: its sound follows what the
    // stream still holds of the last one's, with no gap and no click.
    void restart_clock();
    // From virtual time at_ms on, the speaker sounds hz (0: silent).
    void speaker(double at_ms, float hz);
    void set_muted(bool muted);
    void set_amplitude(double amplitude);  // the square wave's level
    bool muted() const { return muted_; }
    int rate() const { return clock_->rate(); }
    // Lets the sound already given play out, for a few seconds at most.
    void drain();

private:
    using Clock = std::chrono::steady_clock;
    SpeakerStream() = default;
    static void audio_callback(void* self, std::uint8_t* stream, int len);
    // Opens the device, paused, at freq (or near it where any_freq); false when it cannot.
    bool open_device(int freq, bool any_freq);
    bool resume();
    // The stream's position now: where it would be while the device is closed.
    std::int64_t position_now() const;

    bool subsystem_ = false;
    unsigned device_ = 0;
    std::optional<SpeakerSynth> synth_;  // runs on the device's thread, under its lock
    std::optional<AudioClock> clock_;
    int block_ = 0;
    std::int64_t latency_ = 0;  // in samples
    bool muted_ = false;

    // Closing the device when quiet, and opening it again.
    double pause_after_ms_ = default_pause_after_ms;
    bool started_ = false;
    bool paused_ = false;
    std::optional<Clock::time_point> quiet_since_;
    std::int64_t paused_position_ = 0;  // the stream's position when the device closed
    Clock::time_point paused_at_{};
    Clock::time_point next_try_{};  // after a failed opening, when to try again
};

}  // namespace console
