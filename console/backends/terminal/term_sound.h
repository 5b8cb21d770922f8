// The speaker of a back-end that runs in a terminal: on the machine's sound
// device, through the window's synthesizer, where the build has SDL's audio
// and the machine a device; else silent.
#pragma once

#include <memory>

namespace console::term {

class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Opens the device, before the terminal is set up, so that nothing the
    // sound libraries do at the start comes between the two. Silent when
    // not wanted or there is none.
    void open(bool wanted, bool muted);
    // Virtual time 0 is now; the device starts playing.
    void start();
    // From virtual time at_ms on, the speaker sounds hz (0: silent).
    void speaker(double at_ms, float hz);
    // A new program's virtual time 0 is now.
    void restart_clock();
    // Called while the program waits: after a while without a tone the
    // device closes, and the next tone opens it again on its sample.
    void rest();
    // Lets the sound given play out, then closes the device.
    void close();

private:
    struct Device;
    std::unique_ptr<Device> device_;
};

}  // namespace console::term
