/*
 * Passes each call on to a SpeakerStream where open got one, and does nothing where there is none
 * or the build lacks SDL audio, so callers need not ask whether there is sound.
 */
#include "term_sound.h"

#ifdef ZORBLATT_HAVE_SDL_AUDIO
#include "speaker_stream.h"
#endif

namespace console::term {

struct Sound::Device {
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    std::unique_ptr<SpeakerStream> stream;  // none: silent
#endif
};

Sound::Sound() : device_(std::make_unique<Device>()) {}
// Defined here, where Device is complete, because unique_ptr needs the whole type to delete it.
Sound::~Sound() = default;

void Sound::open([[maybe_unused]] bool wanted, [[maybe_unused]] bool muted) {
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (wanted) device_->stream = SpeakerStream::open(muted, 50);
#endif
}

void Sound::start() {
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (device_->stream) device_->stream->start();
#endif
}

void Sound::speaker([[maybe_unused]] double at_ms, [[maybe_unused]] float hz) {
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (device_->stream) device_->stream->speaker(at_ms, hz);
#endif
}

void Sound::restart_clock() {
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (device_->stream) device_->stream->restart_clock();
#endif
}

void Sound::rest() {
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    if (device_->stream) device_->stream->pause_when_quiet();
#endif
}

void Sound::close() {
#ifdef ZORBLATT_HAVE_SDL_AUDIO
    // Drained first, since the reset destroys the stream; afterwards the other calls are silent.
    if (device_->stream) device_->stream->drain();
    device_->stream.reset();
#endif
}

}  // namespace console::term
