/*
 * Turns a queue of tone changes into a ramped square wave. add_edge appends changes in order of
 * position, and render applies each through start when its sample comes due. Both touch the queue
 * and position_, so callers must keep them from running at the same time.
 */
#include "speaker_synth.h"

#include <algorithm>
#include <cmath>

namespace console {

std::int64_t AudioClock::sample_at(double ms) const {
    return anchor_sample_ + std::llround((ms - anchor_ms_) * rate_ / 1000.0);
}

SpeakerSynth::SpeakerSynth(int rate, double amplitude)
    : rate_(rate), amplitude_(amplitude), step_(2.0 * amplitude / ramp_samples) {}

double SpeakerSynth::amplitude_for_volume(int volume) {
    const double v = std::clamp(volume, 0, max_volume) / static_cast<double>(max_volume);
    return 0.8 * 32767.0 * v * v;  // full volume leaves room below full scale
}

void SpeakerSynth::set_amplitude(double amplitude) {
    amplitude_ = amplitude;
    // With amplitude 0 the step would be 0 without this floor, and a raised level could never
    // return to rest.
    step_ = std::max(2.0 * amplitude / ramp_samples, 1.0);
}

void SpeakerSynth::add_edge(std::int64_t sample, float hz) {
    // These two limits keep the queue sorted, as render looks only at its front: at position 500,
    // an edge for 450 lands on 500.
    if (sample < position_) sample = position_;
    if (sample < last_edge_) sample = last_edge_;
    if (!edges_.empty() && edges_.back().sample == sample) {
        edges_.back().hz = hz;
    } else {
        edges_.push_back({sample, hz});
    }
    last_edge_ = sample;
}

bool SpeakerSynth::audible(float hz) const {
    // Inaudible or meaningless pitches are silence.
    return std::isfinite(hz) && hz > 0 && static_cast<double>(hz) < rate_ / 2.0;
}

void SpeakerSynth::skip_to(std::int64_t position) {
    if (silent() && position > position_) position_ = position;
}

void SpeakerSynth::start(float hz) {
    if (!audible(hz)) {
        sounding_ = false;
        return;
    }
    if (!sounding_) phase_ = 0;  // a tone after silence starts at the top of its wave
    sounding_ = true;
    increment_ = static_cast<double>(hz) / rate_;
}

void SpeakerSynth::render(std::int16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        while (!edges_.empty() && edges_.front().sample <= position_) {
            start(edges_.front().hz);
            edges_.pop_front();
        }
        double target = 0;
        if (sounding_) {
            // Muting changes only the target; the phase and the edges run on, so unmuting picks
            // the tone up in time.
            if (!muted_) target = phase_ < 0.5 ? amplitude_ : -amplitude_;
            phase_ += increment_;
            if (phase_ >= 1.0) phase_ -= std::floor(phase_);
        }
        // The level moves by at most step_ a sample, which spreads a full swing over five samples
        // and avoids a click.
        const double diff = target - level_;
        if (std::fabs(diff) <= step_) {
            level_ = target;
        } else {
            level_ += diff > 0 ? step_ : -step_;
        }
        out[i] = static_cast<std::int16_t>(std::lround(level_));
        ++position_;
    }
}

}  // namespace console
