// The window back-end on SDL: a window surface drawn in software (no GL
// stack), a callback-driven sound stream, and the host's key events.
#pragma once

#include "gif_recorder.h"
#include "gl_monitor.h"
#include "key_map.h"
#include "pacer.h"
#include "picture.h"
#include "speaker_stream.h"
#include "timing.h"
#include "window_backend.h"

#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace console {

class WindowBackend final : public Backend {
public:
    using Clock = std::chrono::steady_clock;

    // The host's events are handled at most this often while a program polls.
    static constexpr auto pump_interval = std::chrono::milliseconds(4);

    // nullptr, with a message on standard error, when no window can be opened.
    static std::unique_ptr<WindowBackend> open(const WindowOptions& options);
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    bool realtime() const override { return true; }
    void present(const Frame& frame, bool changed, double now_ms) override;
    void speaker(double at_ms, float hz) override;
    void poll_input(InputSink& sink) override;
    bool input_exhausted() const override { return false; }
    void sleep_until(double now_ms) override;
    void finish(double now_ms) override;
    std::string exec_state() const override;  // the window's state (window_state)
    void start_program(std::string_view name) override;

    // For tests and tools.
    SDL_Window* window() const { return window_; }
    int audio_rate() const;  // 0: no sound device, silent
    bool muted() const { return muted_; }
    bool fullscreen() const;
    WindowOptions current_options() const;  // place, size, full screen and sound as they are
    Rect picture() const { return picture_; }
    Look look() const { return gl_ ? Look::monitor : Look::sharp; }  // the look drawn
    // The window's picture as drawn now, w x h as 0xRRGGBB, top row first.
    std::vector<std::uint32_t> drawn(int& w, int& h);
    void pump();  // handle the host's waiting events now

private:
    WindowBackend() = default;
    bool open_window(const WindowOptions& options);
    void open_audio(bool mute, double latency_ms);
    void start_clocks();
    void close();
    void set_fullscreen(bool full);
    // A window of that place and size; with gl, one with the monitor look's
    // context, or none when that fails (why_not then says why).
    bool create_window(int x, int y, int w, int h, bool gl, std::string& why_not);
    void set_look(Look look);
    void no_monitor(const std::string& why);  // said once: the look stays sharp
    void draw_gl();
    void settings_changed();
    std::string program_name() const;
    void save_screenshot(bool as_shown);
    void start_recording();
    void stop_recording();
    void set_volume(int volume);
    void handle(const SDL_Event& event);
    void run(HostCommand command);
    void show(const Frame& frame, bool changed);
    void draw(bool whole, int first_row, int end_row);
    // Waits for real time to reach target; true when a key or a close ended the wait first.
    bool wait_until(Clock::time_point target);
    static Clock::time_point after(double ms);  // that long from now
    void take_typed();                          // typed_ to the keys waiting for the program

    bool sdl_started_ = false;
    SDL_Window* window_ = nullptr;

    // Display: the last frame shown, and whether the window needs it again.
    Frame shown_;
    bool have_shown_ = false;
    bool redraw_ = true;
    Rect picture_;
    Scaler scaler_;
    Scaler capture_scaler_;          // for pictures as shown (Alt+F5)
    Look look_ = Look::sharp;        // the look asked for, kept in the settings
    std::unique_ptr<GlMonitor> gl_;  // the monitor look's drawing, while it is drawn
    bool told_no_monitor_ = false;

    // What the user may change, and where captures go.
    WindowOptions options_;
    int volume_ = SpeakerSynth::default_volume;
    int reported_scale_ = 0;     // the scale the window's size was last reported as
    bool scale_chosen_ = false;  // given at the start, or by a resize

    // A recording (Ctrl+F7), on a clock that runs on across program starts.
    std::unique_ptr<GifRecorder> recorder_;
    std::filesystem::path recording_;       // its file
    double clock_base_ = 0;                 // the run's time at the running program's 0
    double last_ms_ = 0;                    // the running program's time at its last frame
    Rect windowed_;                         // place and size before full screen
    bool sized_to_screen_ = false;          // full screen was made by sizing the window
    const SDL_Surface* surface_ = nullptr;  // the one last drawn on
    Size surface_size_;

    // Input.
    KeyTranslator translator_;
    std::vector<std::string> typed_;  // what the translator gave in this batch of events
    Clock::time_point last_pump_{};

    // Real time, the keys waiting for the program, the close.
    Pacer pacer_;
    // Frames run ahead of real time since the last wait: the program runs up
    // to frames_per_wait frames ahead and then waits once for all of them; a
    // frame that changes waits for its own time before it shows, unless it
    // answers a key (one came since the last wait that ran its course).
    static constexpr int frames_per_wait = 8;
    static constexpr double max_run_ahead_ms = 200;  // and never further ahead than this
    int frames_ahead_ = 0;
    bool answering_ = false;

    // Sound, when there is a device.
    std::unique_ptr<SpeakerStream> sound_;
    bool muted_ = false;
    bool finished_ = false;

    // Timings on standard error, when asked for.
    bool report_timing_ = false;
    WindowTiming timing_;
    double host_ms() const;
};

}  // namespace console
