#include "browser_backend.h"

#include "browser_key_map.h"
#include "key_names.h"
#include "look.h"
#include "page_input.h"
#include "pacer.h"
#include "picture.h"
#include "screen_rows.h"
#include "speaker_synth.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The page side (browser_page.js).
extern "C" {
void zb_page_attach(int muted, int monitor);
// The monitor look's shaders, GLSL ES 1.00 for WebGL 2 and 1.
void zb_page_shaders(const char* vertex, const char* fragment);
void zb_page_toggle_look();
void zb_page_detach();
void zb_page_draw(const std::uint8_t* rgba, int width, int height, int border_rgb);
void zb_page_program(const char* name);
void zb_page_muted(int muted);
void zb_page_toggle_fullscreen();
void zb_page_key_given(const char* text, int length);
void zb_page_leave_screen();
// The screen's text (screen_text.js): the rows, joined by line breaks, and
// the rows that mark a choice (bit r-1 for row r); then that they settled.
// frame: the frames presented so far (for the page's tests).
void zb_page_rows(const char* text, int length, int selected, double frame);
void zb_page_rows_settled(double frame);
// What the live region says, as one text (rows one a line), replaced whole.
void zb_page_announce(const char* text, int length, double frame);
// For the page's tests: a dump the page asked for was written.
void zb_page_snapped(const char* name);
int zb_page_sleep(double ms, int keys_wake);  // 1: woken early by a key
int zb_audio_rate();
double zb_audio_frame();
void zb_audio_push(double first_frame, const std::int16_t* samples, int count);
}

namespace console {

namespace {

// However busy the program, the page gets its event loop this often, to
// draw and to take keys: a slice of a few milliseconds, so that no task of
// the page blocks a phone's browser for long (four times this on a slow
// phone's processor is still under the 50 ms a task may take unnoticed).
constexpr double max_busy_ms = 4;

// A program that waits with the display standing still and the speaker
// quiet (a menu waiting for a key) is let run this far ahead of real time,
// so that the page wakes a few times a second instead of at every frame.
// A changed picture waits for its time to be shown, and a tone is placed in
// the stream at its own time; a key wakes the program at once, and real
// time goes on from there.
constexpr int idle_after_frames = 30;
constexpr double idle_lead_ms = 500;

// The screen's text is announced once it has stood still this long (half a
// second), so that a scrolling strip or an animation is not read out frame
// by frame; by the announcer's rule, which the line mode follows too.
constexpr int text_settle_frames = 30;
// A graphics picture's text is read from its pixels, which costs a few
// milliseconds: while the picture keeps changing, at most five times a second.
constexpr int text_read_frames = 12;

class BrowserBackend;
BrowserBackend* active = nullptr;

class BrowserBackend final : public Backend {
public:
    explicit BrowserBackend(const BrowserOptions& options) : options_(options), muted_(options.mute) {
        active = this;
        // The page's start (the module's set-up, the disk, the settings) has
        // used its slice: the program's first frame begins a task of its own.
        last_yield_ = -max_busy_ms;
        // Reading a graphics picture's text takes longer than a slice: it
        // lets the page have its turn between the pixel rows it reads.
        text_.set_pause([this] { yield_when_busy(); });
        zb_page_shaders(monitor_shader(ShaderStage::vertex, ShaderDialect::es2).c_str(),
                        monitor_shader(ShaderStage::fragment, ShaderDialect::es2).c_str());
        zb_page_attach(muted_ ? 1 : 0, options.monitor ? 1 : 0);
    }
    ~BrowserBackend() override {
        zb_page_detach();
        active = nullptr;
    }
    BrowserBackend(const BrowserBackend&) = delete;
    BrowserBackend& operator=(const BrowserBackend&) = delete;

    bool realtime() const override { return true; }

    void present(const Frame& frame, bool changed, double now_ms) override {
        now_ms_ = now_ms;
        cursor_row_ = frame.cursor.row - 1;
        show_text(frame, changed);
        if (have_shown_ && !changed) {
            ++still_frames_;
            return;
        }
        if (idle()) catch_up(now_ms);
        still_frames_ = 0;
        if (!frame_is_valid(frame)) return;
        have_shown_ = true;
        rgba_.resize(frame.pixels.size() * 4);
        cga_to_rgba(frame.pixels.data(), frame.pixels.size(), rgba_.data());
        zb_page_draw(rgba_.data(), frame.width, frame.height, static_cast<int>(cga_rgb[frame.border & 15]));
    }

    void speaker(double at_ms, float hz) override {
        if (!synth_ || !std::isfinite(at_ms)) return;
        const std::int64_t rendered = synth_->position();
        const std::int64_t heard_now = playing() + latency_;
        std::int64_t at = clock_->sample_at(at_ms);
        // While the speaker is quiet, the stream may be set anew against
        // virtual time (the program fell behind, or the two clocks drifted
        // apart); during a run of tones it never is, so the run stays whole.
        if (synth_->silent() && (at < rendered || at > heard_now + clock_->rate() / 5 + idle_lead_)) {
            at = std::max(rendered, heard_now);
            clock_->anchor(at_ms, at);
        }
        synth_->add_edge(at, hz);
    }

    void poll_input(InputSink& sink) override {
        const InputSink::Moment moment = sink.moment();
        now_ms_ = moment.now_ms;
        // A dump the page asked for is the screen the program waits on, as
        // a key script's snap. It is written at the first frame's time after
        // the program looked for a key with none waiting, where the display
        // is the frame just presented: the page notes the screen's text of
        // that frame beside it.
        if (!moment.looking && waiting_ && !pacer_.keys_waiting() && !snaps_.empty()) {
            if (text_.catch_up()) show_rows();
            for (const auto& name : snaps_) {
                sink.snap(name);
                zb_page_snapped(name.c_str());
            }
            snaps_.clear();
        }
        // False too when keys are handed over now.
        if (moment.looking) waiting_ = moment.buffer_empty && !pacer_.keys_waiting() && typed_.empty();
        auto given =
            pacer_.deliver(sink, [](const std::string& k) { zb_page_key_given(k.data(), static_cast<int>(k.size())); });
        // Text typed in one go follows one key at a time, as the program reads it.
        if (auto typed = typed_.next(moment.buffer_empty && given == 0)) {
            zb_page_key_given(typed->data(), static_cast<int>(typed->size()));
            sink.key(std::move(*typed));
            ++given;
        }
        if (given > 0) {
            waiting_ = false;
            text_.touch();
        }
    }

    bool input_exhausted() const override { return false; }

    void sleep_until(double now_ms) override {
        now_ms_ = now_ms;
        if (!std::isfinite(now_ms)) return;
        // A hidden tab, whose timers the browser slows down, falls behind
        // and is let go by the lag rule, not hurried afterwards.
        const double ahead = pacer_.keep_pace(now_ms);
        if (ahead > 0 && !idle()) {
            feed_audio();
            yield(ahead, false);
        } else if (ahead >= idle_lead_ms) {
            feed_audio();
            if (yield(ahead, true)) resync(now_ms);
        }
        yield_when_busy();
        feed_audio();
    }

    void start_program(std::string_view name) override {
        zb_page_program(std::string(name).c_str());
        // The new program's clock starts at 0 now; its sound follows what
        // the stream still holds of the last program's.
        pacer_.restart();
        now_ms_ = 0;
        still_frames_ = 0;
        if (!synth_) return;
        clock_->anchor(0.0, std::max({synth_->position(), playing() + latency_, synth_->last_edge() + 1}));
    }

    // ---- from the page

    int key_down(const char* code, const char* key, int flags, bool repeat) {
        PageKey k;
        k.code = code;
        k.key = key;
        k.shift = (flags & 1) != 0;
        k.ctrl = (flags & 2) != 0;
        k.meta = (flags & 8) != 0;
        const auto down = translator_.key_down(std::move(k), (flags & 4) != 0, (flags & 16) != 0, repeat);
        if (!down.text.empty()) add_key(down.text);
        // A command acts at once, inside the page's event: full screen is
        // allowed only there.
        if (!repeat) {
            switch (down.command) {
                case HostCommand::toggle_fullscreen: zb_page_toggle_fullscreen(); break;
                case HostCommand::toggle_mute: toggle_mute(); break;
                case HostCommand::toggle_look: zb_page_toggle_look(); break;
                case HostCommand::leave_screen: zb_page_leave_screen(); break;
                default: break;  // none, or a key only the window keeps
            }
        }
        return down.handled ? 1 : 0;
    }

    void key_up(const char* code) {
        const std::string text = translator_.key_up(code);
        if (!text.empty()) add_key(text);
    }

    void focus_lost() { translator_.reset(); }

    // A key the page gives by its PC name (a touch key): its key text, into
    // the same queue as the translator's. Alt with a keypad digit is a digit
    // of a character code, which Alt's release gives. False for no key.
    bool pc_key(std::string_view name, bool repeat) {
        const auto press = pc_keyboard::press_named(name);
        if (!press) return false;
        if (press->place == pc_keyboard::Place::keypad && press->left_alt && !press->ctrl && press->keypad >= '0' &&
            press->keypad <= '9') {
            if (!repeat) touch_alt_code_.digit(press->keypad - '0');
            return true;
        }
        const std::string text = pc_keyboard::key_text(*press);
        if (!text.empty()) add_key(text);
        return !text.empty();
    }
    void pc_alt_up() {
        const std::string text = touch_alt_code_.release();
        if (!text.empty()) add_key(text);
    }

    // Text given in one go (a phone's keyboard): held, and given as the program reads it.
    void type_text(std::string_view utf8) {
        typed_.add(utf8);
        text_.touch();
    }

    // The key of the entry the screen shows on a row (0-24), one of keys; 0: none.
    char entry_at(int row, std::string_view keys) const {
        if (row < 0 || row >= screen_rows_count) return 0;
        return entry_key_on_row(text_.rows().text[static_cast<std::size_t>(row)], keys);
    }

    // For the page's tests: a dump when the program next waits for a key,
    // whether it waits now, and its virtual clock.
    void add_snap(std::string name) { snaps_.push_back(std::move(name)); }
    bool waiting() const { return waiting_ && !pacer_.keys_waiting() && typed_.empty(); }
    double clock_ms() const { return now_ms_; }

    bool toggle_mute() {
        muted_ = !muted_;
        if (synth_) synth_->set_muted(muted_);
        zb_page_muted(muted_ ? 1 : 0);
        return muted_;
    }

private:
    void add_key(std::string text) { pacer_.add_key(std::move(text)); }

    // The screen's text beside the canvas: the rows when they change, and
    // the moment they have settled.
    void show_text(const Frame& frame, bool changed) {
        const auto step = text_.frame(frame, changed);
        if (step.changed) show_rows();
        const auto at = static_cast<double>(text_.frames());
        if (step.settled) zb_page_rows_settled(at);
        const std::string said = announcement(announcer_.due_rows(at));
        if (!said.empty()) zb_page_announce(said.data(), static_cast<int>(said.size()), at);
    }

    void show_rows() {
        const auto& rows = text_.rows().text;
        announcer_.show(std::vector<std::string>(rows.begin(), rows.end()), static_cast<double>(text_.frames()),
                        text_.rows().selected, cursor_row_);
        std::string joined = rows[0];
        for (std::size_t r = 1; r < rows.size(); ++r) joined += '\n' + rows[r];
        zb_page_rows(joined.data(), static_cast<int>(joined.size()), static_cast<int>(text_.rows().selected),
                     static_cast<double>(text_.frames()));
    }

    // Gives the page its event loop for ms; true when a key ended it early.
    bool yield(double ms, bool keys_wake) {
        const bool woken = zb_page_sleep(std::max(ms, 0.0), keys_wake ? 1 : 0) == 1;
        last_yield_ = emscripten_get_now();
        return woken;
    }

    // Gives the page its turn when the program has run for a slice.
    void yield_when_busy() {
        if (emscripten_get_now() - last_yield_ >= max_busy_ms) yield(0, false);
    }

    // Waiting with nothing to show or play (see idle_lead_ms).
    bool idle() const {
        return still_frames_ >= idle_after_frames && !pacer_.keys_waiting() && typed_.empty() &&
               (!synth_ || synth_->silent());
    }

    // Waits until real time has caught up with now_ms.
    void catch_up(double now_ms) {
        const double ahead = pacer_.ahead_ms(now_ms);
        if (ahead > 0 && yield(ahead, true)) resync(now_ms);
    }

    // A key ended a wait early: real time and the sound's stream go on
    // from virtual time now_ms as from now.
    void resync(double now_ms) {
        if (pacer_.ahead_ms(now_ms) <= 0) return;
        pacer_.go_on_from(now_ms);
        if (synth_ && synth_->silent()) clock_->anchor(now_ms, std::max(synth_->position(), playing() + latency_));
    }

    // The stream position the page is playing now.
    std::int64_t playing() const { return std::llround(zb_audio_frame()) - base_frame_; }

    // Starts the stream once the page has sound (after its first key or
    // click), and renders it a little ahead of what the page plays.
    void feed_audio() {
        if (!synth_) {
            const int rate = zb_audio_rate();
            if (rate <= 0) return;
            synth_ = std::make_unique<SpeakerSynth>(rate);
            synth_->set_muted(muted_);
            clock_.emplace(rate);
            const double latency = std::clamp(options_.audio_latency_ms, 40.0, 2000.0);
            latency_ = std::llround(latency * rate / 1000.0);
            idle_lead_ = std::llround(idle_lead_ms * rate / 1000.0);
            base_frame_ = std::llround(zb_audio_frame());
            clock_->anchor(now_ms_, latency_);
        }
        const std::int64_t now = playing();
        // What the page would have played already is rendered and dropped,
        // so the stream stays in step with the page's clock.
        while (synth_->position() < now) render(std::min<std::int64_t>(now - synth_->position(), block_size), false);
        const std::int64_t ahead = now + latency_ / 2;
        while (synth_->position() < ahead) render(std::min<std::int64_t>(ahead - synth_->position(), block_size), true);
    }

    void render(std::int64_t n, bool play) {
        const std::int64_t first = synth_->position();
        block_.resize(static_cast<std::size_t>(n));
        synth_->render(block_.data(), block_.size());
        // Silence need not travel: the page plays silence where it has nothing.
        if (!play || std::all_of(block_.begin(), block_.end(), [](std::int16_t s) { return s == 0; })) return;
        zb_audio_push(static_cast<double>(base_frame_ + first), block_.data(), static_cast<int>(n));
    }

    static constexpr std::int64_t block_size = 4096;

    BrowserOptions options_;
    Pacer pacer_{emscripten_get_now};  // real time, and the keys waiting for the program
    double last_yield_ = 0;            // when the page last had its event loop
    double now_ms_ = 0;                // the virtual time last heard of

    bool have_shown_ = false;
    int still_frames_ = 0;  // frames presented unchanged since the last change
    std::vector<std::uint8_t> rgba_;

    ScreenRowsFeed text_{text_settle_frames, text_read_frames};
    // What the live region says when, timed in frames.
    Announcer announcer_{{.still = text_settle_frames, .moving_rows = 2, .patience = 10 * text_settle_frames}};
    int cursor_row_ = -1;  // the cursor's row of the frame last shown (from 0)

    PageKeyTranslator translator_;
    pc_keyboard::AltCode touch_alt_code_;  // the touch keys' Alt, apart from the keyboard's
    TypedText typed_;
    std::vector<std::string> snaps_;
    bool waiting_ = false;  // at its last look for a key the program found none waiting

    std::unique_ptr<SpeakerSynth> synth_;
    std::optional<AudioClock> clock_;
    std::int64_t base_frame_ = 0;  // the page's audio frame of stream position 0
    std::int64_t latency_ = 0;     // in samples
    std::int64_t idle_lead_ = 0;   // idle_lead_ms in samples
    std::vector<std::int16_t> block_;
    bool muted_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_browser_backend(const BrowserOptions& options) {
    return std::make_unique<BrowserBackend>(options);
}

}  // namespace console

// ---- called by the page (strings in the two buffers below)

namespace {
char key_code_buffer[64];
char key_key_buffer[64];
char snap_name_buffer[64];
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* zb_key_code_buffer() { return key_code_buffer; }
EMSCRIPTEN_KEEPALIVE char* zb_key_key_buffer() { return key_key_buffer; }

// flags: 1 Shift, 2 Ctrl, 4 Alt, 8 Meta, 16 AltGraph. Returns 1 when the
// page takes the key from the browser.
EMSCRIPTEN_KEEPALIVE int zb_key_down(int flags, int repeat) {
    if (!console::active) return 0;
    key_code_buffer[sizeof key_code_buffer - 1] = key_key_buffer[sizeof key_key_buffer - 1] = '\0';
    return console::active->key_down(key_code_buffer, key_key_buffer, flags, repeat != 0);
}

EMSCRIPTEN_KEEPALIVE void zb_key_up() {
    if (!console::active) return;
    key_code_buffer[sizeof key_code_buffer - 1] = '\0';
    console::active->key_up(key_code_buffer);
}

EMSCRIPTEN_KEEPALIVE void zb_focus_lost() {
    if (console::active) console::active->focus_lost();
}

// The page's own keys, by the PC key's name in the key buffer ("Ctrl-Home",
// "Alt-Keypad1", "a"). Returns 1 when the name is a key.
EMSCRIPTEN_KEEPALIVE int zb_pc_key(int repeat) {
    if (!console::active) return 0;
    key_key_buffer[sizeof key_key_buffer - 1] = '\0';
    return console::active->pc_key(key_key_buffer, repeat != 0) ? 1 : 0;
}
// The touch keys' Alt let go: the character code typed with it on the keypad.
EMSCRIPTEN_KEEPALIVE void zb_pc_alt_up() {
    if (console::active) console::active->pc_alt_up();
}
// Text typed in one go, in the key buffer (a page gives a long text in parts).
EMSCRIPTEN_KEEPALIVE void zb_type_text() {
    if (!console::active) return;
    key_key_buffer[sizeof key_key_buffer - 1] = '\0';
    console::active->type_text(key_key_buffer);
}
// The entry the screen shows on a row: its key, one of the keys in the key
// buffer; 0 for none.
EMSCRIPTEN_KEEPALIVE int zb_entry_at(int row) {
    if (!console::active) return 0;
    key_key_buffer[sizeof key_key_buffer - 1] = '\0';
    return static_cast<unsigned char>(console::active->entry_at(row, key_key_buffer));
}

// For the page's tests (the page's dump parameter): a dump named by the
// buffer, when the program next waits for a key; 1 while it waits; its clock.
EMSCRIPTEN_KEEPALIVE char* zb_snap_name_buffer() { return snap_name_buffer; }
EMSCRIPTEN_KEEPALIVE void zb_snap() {
    snap_name_buffer[sizeof snap_name_buffer - 1] = '\0';
    if (console::active && snap_name_buffer[0] != '\0') console::active->add_snap(snap_name_buffer);
}
EMSCRIPTEN_KEEPALIVE int zb_waiting() { return console::active && console::active->waiting() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double zb_clock_ms() { return console::active ? console::active->clock_ms() : -1; }

// Returns the new state: 1 muted; -1 when no program runs.
EMSCRIPTEN_KEEPALIVE int zb_toggle_mute() {
    if (!console::active) return -1;
    return console::active->toggle_mute() ? 1 : 0;
}

}  // extern "C"
