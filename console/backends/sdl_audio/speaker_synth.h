// The PC speaker as a sample stream: a square wave that follows a timeline
// of tone changes placed at exact sample positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace console {

// Maps virtual milliseconds to sample positions of the stream. Positions
// are computed from absolute times, so a run of short tones neither drifts
// nor leaves gaps: a tone that ends where the next begins shares its sample.
class AudioClock {
public:
    explicit AudioClock(int rate) : rate_(rate) {}
    // Virtual time ms is heard at stream position sample.
    void anchor(double ms, std::int64_t sample) {
        anchor_ms_ = ms;
        anchor_sample_ = sample;
    }
    std::int64_t sample_at(double ms) const;
    int rate() const { return rate_; }

private:
    int rate_;
    double anchor_ms_ = 0;
    std::int64_t anchor_sample_ = 0;
};

class SpeakerSynth {
public:
    // Samples an edge takes to swing from one level to the other; odd, so a
    // swing never lands on zero and only silence is zero.
    static constexpr int ramp_samples = 5;

    // The volume, in steps of volume_step from 0 to max_volume, heard as even
    // steps (the level goes with its square); the default is a comfortable one.
    static constexpr int max_volume = 100, volume_step = 10, default_volume = 40;
    static double amplitude_for_volume(int volume);

    // amplitude: the square wave's level (at the default volume, about an
    // eighth of full scale).
    explicit SpeakerSynth(int rate, double amplitude = amplitude_for_volume(default_volume));
    void set_amplitude(double amplitude);

    // From stream position `sample` on the speaker sounds hz (0: silent).
    // Positions before the last edge or the stream position are moved up to
    // it; an edge at the same position as the last one replaces it.
    void add_edge(std::int64_t sample, float hz);

    // Renders the next n samples of the stream.
    void render(std::int16_t* out, std::size_t n);
    // A stream at rest moves on to position without rendering (nothing
    // played meanwhile: the device was closed).
    void skip_to(std::int64_t position);

    // Whether hz sounds at all; the rest are silence.
    bool audible(float hz) const;

    std::int64_t position() const { return position_; }
    // The position of the last edge given (-1: none yet).
    std::int64_t last_edge() const { return last_edge_; }
    // No tone sounds or is due and the output is at rest.
    bool silent() const { return edges_.empty() && !sounding_ && level_ == 0.0; }

    void set_muted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

private:
    struct Edge {
        std::int64_t sample;
        float hz;
    };
    void start(float hz);

    int rate_;
    double amplitude_;
    double step_;
    std::deque<Edge> edges_;
    std::int64_t position_ = 0;
    std::int64_t last_edge_ = -1;
    bool sounding_ = false;
    double increment_ = 0;  // cycles per sample
    double phase_ = 0;      // 0..1 within a cycle
    double level_ = 0;      // current output
    bool muted_ = false;
};

}  // namespace console
