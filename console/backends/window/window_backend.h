// The window back-end: the display in a desktop window, the speaker on the
// sound device, keys from the keyboard, and real time kept in step with the
// virtual clock.
#pragma once

#include <console_backend>

#include "look.h"
#include "picture.h"
#include "speaker_synth.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace console {

struct WindowOptions {
    std::string title = "ZORBLATT";
    bool mute = false;        // start with the sound off (F12 toggles it)
    bool fullscreen = false;  // start in full screen (Alt+Enter toggles it)
    int scale = 0;            // picture 640x480 times this; 0: the largest that fits the screen
    Scaling scaling = Scaling::sharp;
    Look look = Look::sharp;                      // monitor: drawn through OpenGL (Ctrl+F9 toggles it)
    bool capture_shown = false;                   // screenshots are the picture as drawn, in either look
    double audio_latency_ms = 50;                 // virtual time is heard this much after it is shown
    int x = -1, y = -1;                           // window position; -1: centred
    int width = 0, height = 0;                    // window size; 0: from scale
    int volume = SpeakerSynth::default_volume;    // 0-100 in steps of 10 (Ctrl+F11, Ctrl+F12)
    std::string program;                          // the running program, for the names of captures
    std::filesystem::path captures = "captures";  // where screenshots and recordings go
    int record_scale = 1;                         // pixels a mode pixel in a recording (Ctrl+F7)
    // Called when the user changes what lasts from one start to the next:
    // full screen, sound, volume, the look, or the window's size (its scale).
    std::function<void(const WindowOptions&)> on_settings_changed;
    bool report_timing = false;  // program start and key-to-screen times on standard error
};

// The back-end, or nullptr with a message on standard error when no window
// can be opened. Without a sound device it runs silent.
std::unique_ptr<Backend> make_window_backend(const WindowOptions& options);

// The window as it is now (place, size, full screen, sound) as a short text,
// so that the next program of a chain opens its window the same way; "" for
// a back-end that is not a window (or holds none, as a recording may).
std::string window_state(const Backend& backend);

// Takes a text of window_state into options; a malformed text changes nothing.
void apply_window_state(WindowOptions& options, std::string_view state);

}  // namespace console
