#include "speaker_stream.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace console {

namespace {

// Standard error sent to /dev/null while it lives: the sound libraries
// print their own complaints there on a machine without a sound card,
// where the program simply runs silent.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Holds off the device's thread; no device (closed while quiet) has none.
class DeviceLock {
public:
    explicit DeviceLock(unsigned device) : device_(device) {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    unsigned device_;
};

}  // namespace

std::unique_ptr<SpeakerStream> SpeakerStream::open(bool muted, double latency_ms, double pause_after_ms) {
    // The back-ends handle the signals themselves (Ctrl-C in a terminal,
    // the terminal back-end's restoring); SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<SpeakerStream> s(new SpeakerStream());
    s->subsystem_ = true;
    if (!s->open_device(48000, true)) return nullptr;
    s->synth_->set_muted(muted);
    s->muted_ = muted;
    const double latency = std::isfinite(latency_ms) ? std::clamp(latency_ms, 0.0, 2000.0) : 50.0;
    s->latency_ = std::llround(latency * s->clock_->rate() / 1000.0);
    s->pause_after_ms_ = std::isnan(pause_after_ms) ? default_pause_after_ms : std::max(pause_after_ms, 0.0);
    return s;
}

bool SpeakerStream::open_device(int freq, bool any_freq) {
    SDL_AudioSpec want{};
    want.freq = freq;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SpeakerStream::audio_callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Opened paused: nothing runs the callback before it is let go. Opened
    // again, the stream keeps its rate (SDL converts if the device changed).
    const int allowed = SDL_AUDIO_ALLOW_SAMPLES_CHANGE | (any_freq ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
    if (device_ != 0 && have.freq <= 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (device_ == 0) return false;
    if (!synth_) synth_.emplace(have.freq);
    if (!clock_) clock_.emplace(have.freq);
    block_ = have.samples;
    return true;
}

SpeakerStream::~SpeakerStream() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerStream::audio_callback(void* self, std::uint8_t* stream, int len) {
    auto* s = static_cast<SpeakerStream*>(self);
    const auto n = static_cast<std::size_t>(std::max(len, 0)) / sizeof(std::int16_t);
    s->synth_->render(reinterpret_cast<std::int16_t*>(stream), n);
}

void SpeakerStream::start() {
    {
        DeviceLock lock(device_);
        clock_->anchor(0.0, synth_->position() + latency_);
    }
    // One stream from here to the end, never paused per tone; only a long
    // quiet closes the device (pause_when_quiet).
    started_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

std::int64_t SpeakerStream::position_now() const {
    if (!paused_) return synth_->position();
    const double quiet_s = std::chrono::duration<double>(Clock::now() - paused_at_).count();
    return paused_position_ + std::llround(quiet_s * clock_->rate());
}

void SpeakerStream::pause_when_quiet() {
    if (!started_ || paused_ || std::isinf(pause_after_ms_)) return;
    const auto now = Clock::now();
    bool quiet = false;
    {
        DeviceLock lock(device_);
        // Every tone played out, its last edge's ramp and a block after it.
        quiet = synth_->silent() && synth_->position() >= synth_->last_edge() + SpeakerSynth::ramp_samples + block_;
    }
    if (!quiet) {
        quiet_since_.reset();
        return;
    }
    if (!quiet_since_) quiet_since_ = now;
    if (std::chrono::duration<double, std::milli>(now - *quiet_since_).count() < pause_after_ms_) return;
    // The stream goes on in step with real time from here, unplayed.
    paused_at_ = Clock::now();
    SDL_CloseAudioDevice(device_);  // its thread has ended when this returns
    device_ = 0;
    paused_position_ = synth_->position();
    paused_ = true;
    quiet_since_.reset();
}

bool SpeakerStream::resume() {
    const auto now = Clock::now();
    if (now < next_try_) return false;
    {
        QuietStderr quiet;
        if (!open_device(clock_->rate(), false)) {
            // The device went away: silent, and asked again a second later.
            next_try_ = now + std::chrono::seconds(1);
            return false;
        }
    }
    // Still paused: the stream is set where it would be now, at rest.
    synth_->skip_to(position_now());
    paused_ = false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SpeakerStream::restart_clock() {
    DeviceLock lock(device_);
    clock_->anchor(0.0, std::max(position_now() + latency_, synth_->last_edge() + 1));
}

void SpeakerStream::speaker(double at_ms, float hz) {
    if (!std::isfinite(at_ms)) return;
    // A silence changes nothing on a closed, quiet stream; a tone opens it.
    if (paused_ && (!synth_->audible(hz) || !resume())) return;
    quiet_since_.reset();
    const std::int64_t min_lead = std::min<std::int64_t>(block_, latency_);
    const std::int64_t max_lead = latency_ + clock_->rate() / 5;
    DeviceLock lock(device_);
    const std::int64_t rendered = synth_->position();
    std::int64_t at = clock_->sample_at(at_ms);
    // While the speaker is quiet, the stream may be set anew against
    // virtual time (the program fell behind, or the two clocks drifted
    // apart); during a run of tones it never is, so the run stays whole.
    if (synth_->silent() && (at < rendered + min_lead || at > rendered + max_lead)) {
        clock_->anchor(at_ms, rendered + latency_);
        at = rendered + latency_;
    }
    synth_->add_edge(at, hz);
}

void SpeakerStream::set_muted(bool muted) {
    muted_ = muted;
    DeviceLock lock(device_);
    synth_->set_muted(muted);
}

void SpeakerStream::set_amplitude(double amplitude) {
    DeviceLock lock(device_);
    synth_->set_amplitude(amplitude);
}

void SpeakerStream::drain() {
    // (last_edge is only written on this thread.)
    if (muted_ || paused_ || synth_->last_edge() < 0) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        bool done = false;
        {
            DeviceLock lock(device_);
            done = synth_->silent() && synth_->position() >= synth_->last_edge() + SpeakerSynth::ramp_samples + block_;
        }
        if (done || std::chrono::steady_clock::now() >= give_up) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The device's own buffer still holds the last block or two.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

}  // namespace console
