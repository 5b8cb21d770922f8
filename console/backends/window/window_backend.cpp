#include "window_backend_sdl.h"

#include "captures.h"
#include "window_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace console {

namespace {

// Events the window has no use for.
constexpr Uint32 ignored_events[] = {
    SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,  SDL_FINGERDOWN,
    SDL_FINGERUP,    SDL_FINGERMOTION,    SDL_KEYMAPCHANGED, SDL_TEXTEDITING,
};

PixelFormat pixel_format(const SDL_PixelFormat& f) {
    return {f.BytesPerPixel, f.Rshift, f.Gshift, f.Bshift, f.Rloss, f.Gloss, f.Bloss, f.Amask};
}

// The display that holds the point (x, y); the first one for a point on
// none of them.
int display_at(int x, int y) {
    const SDL_Point point{x, y};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) return i;
    }
    return 0;
}

}  // namespace

std::unique_ptr<Backend> make_window_backend(const WindowOptions& options) { return WindowBackend::open(options); }

std::string window_state(const Backend& backend) { return backend.exec_state(); }

std::string WindowBackend::exec_state() const {
    const WindowOptions o = current_options();
    return format_window_state({o.x, o.y, o.width, o.height, o.fullscreen, o.mute});
}

void apply_window_state(WindowOptions& options, std::string_view state) {
    const auto s = parse_window_state(state);
    if (!s) return;
    options.x = s->x;
    options.y = s->y;
    options.width = s->width;
    options.height = s->height;
    options.fullscreen = s->fullscreen;
    options.mute = s->mute;
}

std::unique_ptr<WindowBackend> WindowBackend::open(const WindowOptions& options) {
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    b->scaler_.set(options.scaling, PixelFormat{});
    b->options_ = options;
    b->volume_ = std::clamp(options.volume, 0, SpeakerSynth::max_volume);
    if (!b->open_window(options)) return nullptr;
    int w = 0, h = 0;
    SDL_GetWindowSize(b->window_, &w, &h);
    b->reported_scale_ = options.scale > 0 ? options.scale : scale_for_area(w, h);
    b->scale_chosen_ = options.scale > 0;
    b->open_audio(options.mute, options.audio_latency_ms);
    b->report_timing_ = options.report_timing;
    b->start_clocks();
    return b;
}

WindowBackend::~WindowBackend() { close(); }

bool WindowBackend::open_window(const WindowOptions& options) {
    // A window surface drawn in software: no GL stack, little memory, and
    // nothing to do while the picture stands still.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ctrl-C in the terminal ends the program as usual.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A program waiting for a key leaves the desktop's screen saver alone.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    sdl_started_ = true;
    // The scale asked for (a kept setting), but no larger than fits the screen.
    SDL_Rect usable{0, 0, 0, 0};
    const int fits = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? scale_for_area(usable.w, usable.h) : 1;
    const int scale = options.scale > 0 ? std::min(options.scale, std::max(fits, 1)) : fits;
    Size size = window_size_for_scale(scale);
    if (options.width > 0 && options.height > 0) {
        // A size carried over from another display, or made up, is kept
        // within the display the window opens on.
        size = {options.width, options.height};
        if (SDL_GetDisplayUsableBounds(display_at(options.x, options.y), &usable) == 0 && usable.w > 0 &&
            usable.h > 0) {
            size = {std::min(size.w, usable.w), std::min(size.h, usable.h)};
        }
    }
    const int x = options.x >= 0 ? options.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = options.y >= 0 ? options.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    look_ = options.look;
    std::string why_not;
    const bool made = look_ == Look::monitor && create_window(x, y, size.w, size.h, true, why_not);
    if (!made) {
        if (look_ == Look::monitor) no_monitor(why_not);
        why_not.clear();
        if (!create_window(x, y, size.w, size.h, false, why_not)) {
            std::fprintf(stderr, "cannot open a window: %s\n", why_not.c_str());
            close();
            return false;
        }
    }
    if (options.fullscreen) set_fullscreen(true);
    for (const Uint32 type : ignored_events) SDL_EventState(type, SDL_IGNORE);
    SDL_StartTextInput();
    return true;
}

bool WindowBackend::create_window(int x, int y, int w, int h, bool gl, std::string& why_not) {
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (gl) {
        // OpenGL 2.1 (any profile that has it), the one the shader is written for.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        flags |= SDL_WINDOW_OPENGL;
    }
    window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
    if (gl && window_) {
        gl_ = GlMonitor::open(window_, why_not);
        if (!gl_) {
            // Where there is no desktop OpenGL, OpenGL ES 2 runs the same shader.
            SDL_DestroyWindow(window_);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
            std::string es_why_not;
            if (window_ && !(gl_ = GlMonitor::open(window_, es_why_not))) {
                SDL_DestroyWindow(window_);
                window_ = nullptr;
            }
        }
    }
    if (!window_) {
        if (why_not.empty()) why_not = SDL_GetError();
        return false;
    }
    surface_ = nullptr;
    SDL_SetWindowMinimumSize(window_, picture_unit_w / 2, picture_unit_h / 2);
    // Alt-F4, Alt-Tab and the like reach the program while the window has
    // the focus (the grab lasts only while it has).
    SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
    redraw_ = true;
    return true;
}

void WindowBackend::no_monitor(const std::string& why) {
    if (told_no_monitor_) return;
    told_no_monitor_ = true;
    std::fprintf(stderr, "%s: the monitor look needs OpenGL 2.1 or OpenGL ES 2 (%s); the picture stays sharp\n",
                 program_name().c_str(), why.c_str());
}

// Ctrl+F9: the other look. The window is made anew, in its place and size:
// the sharp look's window has no GL context, so nothing of the GL stack is
// loaded while it is drawn.
void WindowBackend::set_look(Look look) {
    look_ = look;
    settings_changed();
    const bool gl = look == Look::monitor;
    if (gl == (gl_ != nullptr)) return;
    const bool full = fullscreen();
    if (full) set_fullscreen(false);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    const std::string title = SDL_GetWindowTitle(window_);
    gl_.reset();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    std::string why_not;
    if (!create_window(x, y, w, h, gl, why_not)) {
        if (gl) no_monitor(why_not);
        gl_.reset();
        std::string again;
        if (!create_window(x, y, w, h, false, again)) {
            std::fprintf(stderr, "%s: cannot open the window again: %s\n", program_name().c_str(), again.c_str());
            pacer_.close();
            return;
        }
    }
    SDL_SetWindowTitle(window_, title.c_str());
    if (full) set_fullscreen(true);
}

void WindowBackend::open_audio(bool mute, double latency_ms) {
    muted_ = mute;
    sound_ = SpeakerStream::open(mute, latency_ms);  // none: the program runs silent
    if (sound_) sound_->set_amplitude(SpeakerSynth::amplitude_for_volume(volume_));
}

void WindowBackend::start_clocks() {
    pacer_.restart();
    last_pump_ = Clock::now() - pump_interval;
    if (sound_) sound_->start();
}

double WindowBackend::host_ms() const {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

void WindowBackend::start_program(std::string_view name) {
    if (report_timing_) timing_.program_started(name, host_ms());
    if (window_) SDL_SetWindowTitle(window_, ("ZORBLATT - " + std::string(name)).c_str());
    options_.program = std::string(name);
    clock_base_ += last_ms_;
    last_ms_ = 0;
    // The new program's clock starts at 0 now, its sound right after the last one's.
    pacer_.restart();
    if (sound_) sound_->restart_clock();
}

void WindowBackend::close() {
    sound_.reset();
    gl_.reset();
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdl_started_) {
        SDL_Quit();
        sdl_started_ = false;
    }
}

int WindowBackend::audio_rate() const { return sound_ ? sound_->rate() : 0; }

bool WindowBackend::fullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void WindowBackend::set_fullscreen(bool full) {
    if (!window_ || full == fullscreen()) return;
    if (full) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        // Full screen is asked of the window manager. Without one nobody
        // answers, and the window would keep its size while the picture is
        // drawn at the screen's: a window without a frame (no manager, or
        // one that draws none) is put over the whole screen first, which a
        // manager that does answer simply carries on from.
        int top = 0, left = 0, bottom = 0, right = 0;
        const bool framed =
            SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0;
        SDL_Rect screen{};
        sized_to_screen_ =
            !framed && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) == 0;
        if (sized_to_screen_) {
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        if (sized_to_screen_) {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            sized_to_screen_ = false;
        }
    }
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    redraw_ = true;
}

WindowOptions WindowBackend::current_options() const {
    WindowOptions o;
    o.mute = muted_;
    o.volume = volume_;
    o.scale = scale_chosen_ ? reported_scale_ : 0;  // 0: the largest that fits, as long as nobody chose
    o.scaling = scaler_.scaling();
    o.look = look_;
    o.fullscreen = fullscreen();
    // In full screen the window keeps its place and size for when it leaves it.
    if (window_ && !o.fullscreen) {
        SDL_GetWindowPosition(window_, &o.x, &o.y);
        SDL_GetWindowSize(window_, &o.width, &o.height);
    }
    return o;
}

// ---------------------------------------------------------------- display

void WindowBackend::present(const Frame& frame, bool changed, double now_ms) {
    if (!window_ || !frame_is_valid(frame)) return;
    if (changed && frames_ahead_ > 0 && !answering_) {
        // Run ahead of real time (sleep_until): the frame shows when it would
        // have without that, as the last frame's wait ends.
        frames_ahead_ = 0;
        if (const double ahead = pacer_.ahead_ms(last_ms_); ahead > 0) answering_ = wait_until(after(ahead));
    }
    if (std::isfinite(now_ms)) last_ms_ = now_ms;
    if (recorder_ && changed) recorder_->frame(frame, clock_base_ + last_ms_);
    show(frame, changed);
    if (report_timing_) {
        // The frame shows all the program has done by now, seen or not.
        const std::string first_frame = timing_.frame_presented(host_ms());
        if (!first_frame.empty()) std::fprintf(stderr, "%s\n", first_frame.c_str());
    }
}

void WindowBackend::show(const Frame& frame, bool changed) {
    const bool whole = redraw_ || !have_shown_ || frame.width != shown_.width || frame.border != shown_.border;
    int first = 0, end = frame.height;
    if (!whole) {
        if (!changed) return;
        // Only the rows that differ from the picture on screen.
        const auto w = static_cast<std::size_t>(frame.width);
        auto row_differs = [&](int r) {
            const auto off = static_cast<std::size_t>(r) * w;
            return std::memcmp(&frame.pixels[off], &shown_.pixels[off], w) != 0;
        };
        while (first < end && !row_differs(first)) ++first;
        if (first == end) return;
        while (end > first && !row_differs(end - 1)) --end;
    }
    shown_.width = frame.width;
    shown_.height = frame.height;
    shown_.border = frame.border;
    shown_.pixels = frame.pixels;
    have_shown_ = true;
    draw(whole, first, end);
}

void WindowBackend::draw_gl() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    picture_ = picture_rect(w, h);
    gl_->draw(shown_, cga_rgb[shown_.border & 15u], w, h, picture_);
    gl_->show();
    redraw_ = false;
}

std::vector<std::uint32_t> WindowBackend::drawn(int& w, int& h) {
    w = h = 0;
    if (!window_ || !have_shown_) return {};
    if (gl_) {
        // Drawn again into the back buffer, which a swap leaves undefined.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        gl_->draw(shown_, cga_rgb[shown_.border & 15u], w, h, picture_rect(w, h));
        return gl_->read(w, h);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !surface->format) return {};
    w = surface->w;
    h = surface->h;
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
    for (int y = 0; y < h; ++y) {
        const auto* row =
            static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < w; ++x) {
            Uint32 v = 0;
            std::memcpy(&v, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(v, surface->format, &r, &g, &b);
            rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return rgb;
}

void WindowBackend::draw(bool whole, int first_row, int end_row) {
    if (gl_) {
        draw_gl();
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !surface->format) {
        redraw_ = true;
        return;
    }
    // A new surface (the window was resized) holds nothing yet.
    if (surface != surface_ || surface->w != surface_size_.w || surface->h != surface_size_.h) {
        surface_ = surface;
        surface_size_ = {surface->w, surface->h};
        whole = true;
    }
    picture_ = picture_rect(surface->w, surface->h);
    const Rect image = image_rect(picture_, scaler_.scaling());
    scaler_.set(scaler_.scaling(), pixel_format(*surface->format));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        redraw_ = true;
        return;
    }
    const PixelTarget target{surface->pixels, surface->pitch, surface->format->BytesPerPixel, surface->w, surface->h};
    if (whole) {
        draw_border(scaler_.colours()[shown_.border & 15u], target, image);
        scaler_.draw(shown_, target, image, 0, shown_.height);
    }
    const Rect changed = whole ? Rect{} : scaler_.draw(shown_, target, image, first_row, end_row);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    int result = 0;
    if (whole) {
        result = SDL_UpdateWindowSurface(window_);
    } else if (changed.h > 0) {
        const SDL_Rect rect{changed.x, changed.y, changed.w, changed.h};
        result = SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }
    redraw_ = result != 0;
}

// ---------------------------------------------------------------- sound

void WindowBackend::speaker(double at_ms, float hz) {
    if (sound_) sound_->speaker(at_ms, hz);
}

// ---------------------------------------------------------------- input and time

void WindowBackend::pump() {
    last_pump_ = Clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    translator_.end_of_events(typed_);
    take_typed();
}

void WindowBackend::take_typed() {
    for (auto& k : typed_) pacer_.add_key(std::move(k));
    typed_.clear();
}

void WindowBackend::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: pacer_.close(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: pacer_.close(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    redraw_ = true;
                    // A new size by the user's hand is a new scale to keep.
                    if (!fullscreen()) {
                        const int m = scale_for_area(e.window.data1, e.window.data2);
                        if (m != reported_scale_) {
                            reported_scale_ = m;
                            scale_chosen_ = true;
                            settings_changed();
                        }
                    }
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: SDL_SetWindowKeyboardGrab(window_, SDL_TRUE); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SDL_SetWindowKeyboardGrab(window_, SDL_FALSE);
                    translator_.reset();
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            const KeyDown key{e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod};
            const HostCommand command = window_command(key);
            if (command == HostCommand::none) {
                if (report_timing_) {
                    // The desktop stamps events in milliseconds of SDL's clock.
                    const Uint64 ticks = SDL_GetTicks64();
                    timing_.key_event(host_ms() -
                                      static_cast<double>(ticks - std::min<Uint64>(e.key.timestamp, ticks)));
                }
                translator_.key_down(key, e.key.repeat != 0, typed_);
            } else {
                translator_.consumed();
                if (e.key.repeat == 0) run(command);
            }
            break;
        }
        case SDL_KEYUP: translator_.key_up(e.key.keysym.scancode, typed_); break;
        case SDL_TEXTINPUT: translator_.text(e.text.text, typed_); break;
        default: break;
    }
}

void WindowBackend::run(HostCommand command) {
    switch (command) {
        case HostCommand::toggle_fullscreen:
            set_fullscreen(!fullscreen());
            settings_changed();
            break;
        case HostCommand::toggle_mute:
            muted_ = !muted_;
            if (sound_) sound_->set_muted(muted_);
            settings_changed();
            break;
        case HostCommand::volume_down: set_volume(volume_ - SpeakerSynth::volume_step); break;
        case HostCommand::volume_up: set_volume(volume_ + SpeakerSynth::volume_step); break;
        case HostCommand::screenshot: save_screenshot(false); break;
        case HostCommand::screenshot_shown: save_screenshot(true); break;
        case HostCommand::toggle_look: set_look(look_ == Look::monitor ? Look::sharp : Look::monitor); break;
        case HostCommand::toggle_recording:
            if (recorder_) {
                stop_recording();
            } else {
                start_recording();
            }
            break;
        case HostCommand::leave_screen:  // the page's
        case HostCommand::none: break;
    }
}

std::string WindowBackend::program_name() const { return options_.program.empty() ? "zorblatt" : options_.program; }

void WindowBackend::settings_changed() {
    if (options_.on_settings_changed) options_.on_settings_changed(current_options());
}

void WindowBackend::set_volume(int volume) {
    volume_ = std::clamp(volume, 0, SpeakerSynth::max_volume);
    if (sound_) sound_->set_amplitude(SpeakerSynth::amplitude_for_volume(volume_));
    std::fprintf(stderr, "%s: volume %d of %d\n", program_name().c_str(), volume_, SpeakerSynth::max_volume);
    settings_changed();
}

// Ctrl+F5: the display at one pixel per mode pixel, as a dump has it.
// Alt+F5: as shown, the 4:3 picture at the window's scale with the border.
void WindowBackend::save_screenshot(bool as_shown) {
    const std::string name = program_name();
    if (!have_shown_) {
        std::fprintf(stderr, "%s: no screenshot: nothing is shown yet\n", name.c_str());
        return;
    }
    int w = shown_.width, h = shown_.height;
    std::vector<std::uint32_t> rgb;
    if (options_.capture_shown) {
        // The window's picture as drawn, in the look it is drawn in.
        rgb = drawn(w, h);
    } else if (as_shown) {
        const Size size = window_size_for_scale(std::max(1, picture_.w / picture_unit_w));
        w = size.w;
        h = size.h;
        rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        const PixelTarget target{rgb.data(), w * 4, 4, w, h};
        const Rect image = image_rect(picture_rect(w, h), scaler_.scaling());
        capture_scaler_.set(scaler_.scaling(), PixelFormat{});
        draw_border(capture_scaler_.colours()[shown_.border & 15u], target, image);
        capture_scaler_.draw(shown_, target, image, 0, shown_.height);
    } else {
        for (const std::uint8_t c : shown_.pixels) rgb.push_back(cga_rgb[c & 15u]);
    }
    const NewCapture where = capture_names(options_.captures, name, ".png", std::time(nullptr));
    if (!where.error.empty()) {
        std::fprintf(stderr, "%s: no screenshot: %s\n", name.c_str(), where.error.c_str());
        return;
    }
    const NewFile file = save_png_capture(where.names, w, h, rgb);
    if (file.path.empty()) {
        std::fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", name.c_str(), where.names.name(1).c_str(),
                     file.error.c_str());
    } else {
        std::fprintf(stderr, "%s: screenshot %s\n", name.c_str(), file.path.c_str());
    }
}

// Ctrl+F7: a recording into a new file of the captures folder, written as
// it goes and renamed over that file when it stops.
void WindowBackend::start_recording() {
    const std::string name = program_name();
    const NewCapture where = capture_names(options_.captures, name, ".gif", std::time(nullptr));
    if (!where.error.empty()) {
        std::fprintf(stderr, "%s: no recording: %s\n", name.c_str(), where.error.c_str());
        return;
    }
    auto recorder = std::make_unique<GifRecorder>(options_.record_scale, clock_base_ + last_ms_,
                                                  [names = where.names](int n) { return names.name(n); });
    if (!recorder->error().empty()) {
        std::fprintf(stderr, "%s: no recording: %s\n", name.c_str(), recorder->error().c_str());
        return;
    }
    recorder_ = std::move(recorder);
    recording_ = where.names.name(1);
    if (have_shown_) recorder_->frame(shown_, clock_base_ + last_ms_);
    std::fprintf(stderr, "%s: recording (Ctrl+F7 again stops it)\n", name.c_str());
}

void WindowBackend::stop_recording() {
    const std::string name = program_name();
    const std::string problem = recorder_->finish_file(clock_base_ + last_ms_);
    const std::filesystem::path written = recorder_->written();
    recorder_.reset();
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: cannot write the recording %s: %s\n", name.c_str(), recording_.c_str(),
                     problem.c_str());
    } else {
        std::fprintf(stderr, "%s: recording %s\n", name.c_str(), written.c_str());
    }
}

void WindowBackend::poll_input(InputSink& sink) {
    if (Clock::now() - last_pump_ >= pump_interval) pump();
    if (pacer_.keys_waiting()) {
        answering_ = true;
        if (report_timing_) timing_.keys_delivered();
    }
    pacer_.deliver(sink);
}

void WindowBackend::sleep_until(double now_ms) {
    if (sound_) sound_->pause_when_quiet();
    if (!std::isfinite(now_ms)) return;
    if (const double ahead = pacer_.keep_pace(now_ms); ahead > 0) {
        // The program runs a few frames ahead and then waits for all of them
        // at once: fewer wake-ups, and nothing on screen to show the
        // difference (present). A key still ends the wait at once.
        if (ahead < max_run_ahead_ms && ++frames_ahead_ < frames_per_wait) return;
        frames_ahead_ = 0;
        answering_ = wait_until(after(ahead));
    }
    if (Clock::now() - last_pump_ >= pump_interval) pump();
}

WindowBackend::Clock::time_point WindowBackend::after(double ms) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

bool WindowBackend::wait_until(Clock::time_point target) {
    // A key or a close that comes while the program waits for real time
    // ends the wait, so the program sees it at once; the next frame then
    // comes as soon as the program gets there.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(target - Clock::now()).count();
        if (left < 1) break;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(left)) == 0) continue;
        last_pump_ = Clock::now();
        handle(event);
        pump();
        if (pacer_.keys_waiting() || pacer_.closed()) return true;
    }
    std::this_thread::sleep_until(target);
    return false;
}

void WindowBackend::finish(double now_ms) {
    if (finished_) return;
    finished_ = true;
    if (report_timing_) {
        const std::string keys = timing_.key_report();
        if (!keys.empty()) std::fprintf(stderr, "%s\n", keys.c_str());
    }
    if (recorder_) {
        if (std::isfinite(now_ms)) last_ms_ = std::max(last_ms_, now_ms);
        stop_recording();
    }
    if (sound_) sound_->drain();
    close();
}

}  // namespace console
