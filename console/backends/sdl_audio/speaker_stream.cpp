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

class DeviceLock {
public:
    explicit DeviceLock(unsigned device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    unsigned device_;
};

}  // namespace

std::unique_ptr<SpeakerStream> SpeakerStream::open(bool muted, double latency_ms) {
    // The back-ends handle the signals themselves (Ctrl-C in a terminal,
    // the terminal back-end's restoring); SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<SpeakerStream> s(new SpeakerStream());
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SpeakerStream::audio_callback;
    want.userdata = s.get();
    SDL_AudioSpec have{};
    // The device starts paused: nothing runs the callback before start().
    s->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (s->device_ == 0 || have.freq <= 0) {
        if (s->device_ != 0) SDL_CloseAudioDevice(s->device_);
        s->device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    s->synth_.emplace(have.freq);
    s->synth_->set_muted(muted);
    s->clock_.emplace(have.freq);
    s->block_ = have.samples;
    s->muted_ = muted;
    const double latency = std::isfinite(latency_ms) ? std::clamp(latency_ms, 0.0, 2000.0) : 50.0;
    s->latency_ = std::llround(latency * have.freq / 1000.0);
    return s;
}

SpeakerStream::~SpeakerStream() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    // One stream from here to the end: the device is never paused per tone.
    SDL_PauseAudioDevice(device_, 0);
}

void SpeakerStream::restart_clock() {
    DeviceLock lock(device_);
    clock_->anchor(0.0, std::max(synth_->position() + latency_, synth_->last_edge() + 1));
}

void SpeakerStream::speaker(double at_ms, float hz) {
    if (!std::isfinite(at_ms)) return;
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
    if (muted_ || synth_->last_edge() < 0) return;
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
