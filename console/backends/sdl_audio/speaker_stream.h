// The speaker on the machine's sound device through SDL's audio: one stream
// from the start of the run to its end, each tone edge at its exact sample,
// heard a fixed latency after the virtual time it was given at. Shared by
// the back-ends that play sound.
#pragma once

#include "speaker_synth.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace console {

class SpeakerStream {
public:
    // Opens the default sound device (SDL's audio only, no video); nullptr
    // when there is none, and the program runs silent.
    static std::unique_ptr<SpeakerStream> open(bool muted, double latency_ms);
    ~SpeakerStream();
    SpeakerStream(const SpeakerStream&) = delete;
    SpeakerStream& operator=(const SpeakerStream&) = delete;

    // Virtual time 0 is now; the device starts playing and never pauses.
    void start();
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
    SpeakerStream() = default;
    static void audio_callback(void* self, std::uint8_t* stream, int len);

    unsigned device_ = 0;
    std::optional<SpeakerSynth> synth_;  // runs on the device's thread, under its lock
    std::optional<AudioClock> clock_;
    int block_ = 0;
    std::int64_t latency_ = 0;  // in samples
    bool muted_ = false;
};

}  // namespace console
