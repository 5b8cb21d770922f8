// The window back-end on SDL's dummy video driver and its disk audio driver:
// what a presented frame puts in the window, what key events reach the
// program, and what the sound stream holds.
#include "window_backend_sdl.h"
#include "us_keys.h"

#include <console>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace console {
namespace {

std::string ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }

struct RecordingSink : InputSink {
    std::vector<std::string> keys;
    int quits = 0;
    void key(std::string text) override { keys.push_back(std::move(text)); }
    void snap(std::string_view) override {}
    void quit() override { ++quits; }
};

class WindowBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        audio_file_ = std::filesystem::temp_directory_path() /
                      (std::string("window_backend_") + info->name() + "_" + std::to_string(::getpid()) + ".raw");
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", audio_file_.c_str(), 1);
        // The disk driver announces itself at every start; that is known here.
        SDL_LogSetOutputFunction(
            [](void*, int category, SDL_LogPriority priority, const char* message) {
                if (category != SDL_LOG_CATEGORY_AUDIO) std::fprintf(stderr, "SDL %d: %s\n", priority, message);
            },
            nullptr);
    }
    void TearDown() override {
        backend_.reset();
        std::error_code ec;
        std::filesystem::remove(audio_file_, ec);
    }

    WindowBackend& open(WindowOptions options = {}) {
        backend_.reset();  // one SDL at a time
        backend_ = WindowBackend::open(options);
        if (!backend_) throw std::runtime_error("no window");
        return *backend_;
    }

    // The window surface's colour at x, y as 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const {
        SDL_Surface* s = SDL_GetWindowSurface(backend_->window());
        std::uint32_t v = 0;
        const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        std::memcpy(&v, p, s->format->BytesPerPixel);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    }

    void fill_surface(std::uint32_t rgb) {
        SDL_Surface* s = SDL_GetWindowSurface(backend_->window());
        SDL_FillRect(s, nullptr,
                     SDL_MapRGB(s->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                static_cast<Uint8>(rgb)));
    }

    std::vector<std::int16_t> samples() const {
        std::ifstream in(audio_file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> out(bytes.size() / 2);
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }

    static void push_key(SDL_Scancode sc, std::uint16_t mods = KMOD_NONE, const char* text = nullptr) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = us_keycode(sc);
        e.key.keysym.mod = mods;
        SDL_PushEvent(&e);
        if (text) {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            std::strncpy(t.text.text, text, sizeof t.text.text - 1);
            SDL_PushEvent(&t);
        }
    }
    static void push_key_up(SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = us_keycode(sc);
        SDL_PushEvent(&e);
    }
    static void push_window_event(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        SDL_PushEvent(&e);
    }

    std::filesystem::path audio_file_;
    std::unique_ptr<WindowBackend> backend_;
};

Frame solid(int width, int colour, int border) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.border = static_cast<std::uint8_t>(border);
    f.pixels.assign(static_cast<std::size_t>(width * 200), static_cast<std::uint8_t>(colour));
    return f;
}

TEST_F(WindowBackendTest, PresentedFrameFillsA4to3PictureInsideTheBorder) {
    WindowBackend& b = open({.scale = 1, .scaling = Scaling::nearest});
    int w = 0, h = 0;
    SDL_GetWindowSize(b.window(), &w, &h);
    ASSERT_EQ(w, 704);
    ASSERT_EQ(h, 528);

    Frame f = solid(320, 4, 1);  // red on a blue border
    for (int y = 0; y < 200; ++y)
        for (int x = 160; x < 320; ++x) f.pixels[static_cast<std::size_t>(y * 320 + x)] = 14;
    f.pixels[0] = 15;
    f.pixels[320 * 200 - 1] = 6;
    b.present(f, true, 0);
    EXPECT_EQ(b.picture(), (Rect{32, 24, 640, 480}));

    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    const Probe probes[] = {
        {0, 0, 0x0000AA},     {703, 527, 0x0000AA}, {31, 24, 0x0000AA},   {32, 23, 0x0000AA},  // border
        {32, 24, 0xFFFFFF},   {33, 26, 0xFFFFFF},   {34, 24, 0xAA0000},   {32, 27, 0xAA0000},  // frame pixel 0,0: 2x3
        {351, 300, 0xAA0000}, {352, 300, 0xFFFF55},                                            // the halves meet at 160
        {671, 503, 0xAA5500}, {670, 502, 0xAA5500}, {669, 503, 0xFFFF55}, {672, 503, 0x0000AA},
    };
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;

    // 640 pixels a row: one window column each, in the mode's own colours.
    Frame hi = solid(640, 0, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 1; x < 640; x += 2) hi.pixels[static_cast<std::size_t>(y * 640 + x)] = 15;
    b.present(hi, true, 16.7);
    for (int x = 32; x < 40; ++x) EXPECT_EQ(pixel(x, 100), (x % 2) ? 0xFFFFFFu : 0x000000u) << x;
    EXPECT_EQ(pixel(10, 10), 0x000000u);  // the border went black with the frame
}

// A program runs frames ahead of real time between waits; a frame that
// changes the picture still shows no earlier than it would have without
// that: as the wait for the frame before it ends.
TEST_F(WindowBackendTest, AChangedFrameRunAheadShowsAtItsTime) {
    WindowBackend& b = open({.scale = 1});
    const auto opened = std::chrono::steady_clock::now();
    constexpr double frame = 1000.0 / 59.92;
    Frame f = solid(320, 2, 0);
    for (int i = 0; i < 7; ++i) {  // still frames, run ahead
        b.present(f, i == 0, i * frame);
        b.sleep_until(i * frame);
    }
    f.pixels[0] = 12;
    b.present(f, true, 7 * frame);
    const double shown = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
    // The real time of frame 6, less a margin for the end of open().
    EXPECT_GE(shown, 6 * frame - 20);
    EXPECT_EQ(pixel(32, 24), 0xFF5555u);
}

TEST_F(WindowBackendTest, DrawsOnlyWhenTheFrameChangedOrTheWindowAsks) {
    WindowBackend& b = open({.scale = 1});
    Frame f = solid(320, 2, 0);
    b.present(f, true, 0);
    ASSERT_EQ(pixel(100, 100), 0x00AA00u);

    fill_surface(0xFF55FF);
    b.present(f, false, 16.7);  // unchanged: nothing drawn
    EXPECT_EQ(pixel(100, 100), 0xFF55FFu);

    push_window_event(SDL_WINDOWEVENT_EXPOSED);
    b.pump();
    b.present(f, false, 33.4);  // the window asked for its picture again
    EXPECT_EQ(pixel(100, 100), 0x00AA00u);
    EXPECT_EQ(pixel(5, 5), 0x000000u);

    // A changed row redraws its own band only.
    fill_surface(0xFF55FF);
    f.pixels[static_cast<std::size_t>(100 * 320 + 5)] = 12;
    b.present(f, true, 50.1);
    const Rect band = rows_rect(b.picture(), 200, 100, 101);
    EXPECT_EQ(pixel(32 + 10, band.y), 0xFF5555u);
    EXPECT_EQ(pixel(32 + 20, band.y), 0x00AA00u);
    EXPECT_EQ(pixel(32 + 20, band.y - 1), 0xFF55FFu);
    EXPECT_EQ(pixel(32 + 20, band.y + band.h), 0xFF55FFu);

    // A frame of the wrong shape is ignored, not drawn out of bounds.
    Frame bad = f;
    bad.pixels.resize(10);
    b.present(bad, true, 66.8);
    EXPECT_EQ(pixel(32 + 20, band.y - 1), 0xFF55FFu);
}

TEST_F(WindowBackendTest, KeyEventsReachTheProgramAsKeyTexts) {
    WindowBackend& b = open();
    struct Press {
        SDL_Scancode sc;
        std::uint16_t mods;
        const char* text;
    };
    const Press presses[] = {
        {SDL_SCANCODE_A, KMOD_NONE, "a"},        {SDL_SCANCODE_RETURN, KMOD_NONE, nullptr},
        {SDL_SCANCODE_F4, KMOD_LALT, nullptr},   {SDL_SCANCODE_EQUALS, KMOD_LALT, "="},
        {SDL_SCANCODE_C, KMOD_LCTRL, nullptr},   {SDL_SCANCODE_HOME, KMOD_LCTRL, nullptr},
        {SDL_SCANCODE_F1, KMOD_LSHIFT, nullptr}, {SDL_SCANCODE_F12, KMOD_NONE, nullptr},  // the window's: sound off
    };
    for (const Press& p : presses) push_key(p.sc, p.mods, p.text);
    // Alt and 2 5 1 on the keypad: character 251 when Alt is let go.
    push_key(SDL_SCANCODE_LALT, KMOD_LALT);
    push_key(SDL_SCANCODE_KP_2, KMOD_LALT | KMOD_NUM, "2");
    push_key(SDL_SCANCODE_KP_5, KMOD_LALT | KMOD_NUM, "5");
    push_key(SDL_SCANCODE_KP_1, KMOD_LALT | KMOD_NUM, "1");
    push_key_up(SDL_SCANCODE_LALT);

    b.pump();
    RecordingSink sink;
    b.poll_input(sink);
    const std::vector<std::string> expected = {"a", "\r", ext(107), ext(131), "\x03", ext(119), ext(84), "\xFB"};
    EXPECT_EQ(sink.keys, expected);
    EXPECT_TRUE(b.muted());
    EXPECT_EQ(sink.quits, 0);
    EXPECT_FALSE(b.input_exhausted());

    // Closing the window ends the program: told once.
    push_window_event(SDL_WINDOWEVENT_CLOSE);
    b.pump();
    RecordingSink after;
    b.poll_input(after);
    b.poll_input(after);
    EXPECT_TRUE(after.keys.empty());
    EXPECT_EQ(after.quits, 1);
}

TEST_F(WindowBackendTest, AltEnterTogglesFullScreenWithThePictureLetterboxed) {
    WindowBackend& b = open({.scale = 1, .x = 20, .y = 10});
    const Frame f = solid(640, 7, 4);
    b.present(f, true, 0);
    ASSERT_FALSE(b.fullscreen());

    push_key(SDL_SCANCODE_RETURN, KMOD_LALT);
    b.pump();
    ASSERT_TRUE(b.fullscreen());
    b.present(f, false, 16.7);
    SDL_Surface* s = SDL_GetWindowSurface(b.window());
    const Rect expected = picture_rect(s->w, s->h);
    EXPECT_EQ(b.picture(), expected);
    EXPECT_EQ(pixel(expected.x + expected.w / 2, expected.y + expected.h / 2), 0xAAAAAAu);
    EXPECT_EQ(pixel(0, 0), 0xAA0000u);
    EXPECT_EQ(pixel(s->w - 1, s->h - 1), 0xAA0000u);

    push_key(SDL_SCANCODE_RETURN, KMOD_RALT);
    b.pump();
    EXPECT_FALSE(b.fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(b.window(), &w, &h);
    EXPECT_EQ(w, 704);  // back at its old size
    EXPECT_EQ(h, 528);
    int x = 0, y = 0;
    SDL_GetWindowPosition(b.window(), &x, &y);
    EXPECT_EQ(x, 20);  // and place
    EXPECT_EQ(y, 10);
    RecordingSink sink;
    b.poll_input(sink);
    EXPECT_TRUE(sink.keys.empty());  // Alt+Enter belongs to the window

    // Started in full screen, it leaves it for the size its scale gives.
    WindowBackend& full = open({.fullscreen = true, .scale = 1});
    EXPECT_TRUE(full.fullscreen());
    push_key(SDL_SCANCODE_RETURN, KMOD_LALT);
    full.pump();
    SDL_GetWindowSize(full.window(), &w, &h);
    EXPECT_EQ(w, 704);
    EXPECT_EQ(h, 528);
}

// The index of the first sample that is not zero (or the size).
std::size_t first_sound(const std::vector<std::int16_t>& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == 0) ++i;
    return i;
}

TEST_F(WindowBackendTest, ToneTimelineReachesTheDeviceSampleForSample) {
    WindowBackend& b = open();
    ASSERT_GT(b.audio_rate(), 0);
    const int rate = b.audio_rate();
    // A sweep of 40 tones of 0.1 tick, a pause, and one tone of 2 ticks.
    struct EdgeAt {
        double ms;
        float hz;
    };
    std::vector<EdgeAt> edges;
    double now = 0;
    for (int i = 0; i < 40; ++i) {
        edges.push_back({now, 300.0f + 25.0f * static_cast<float>(i)});
        now += static_cast<double>(0.1f) * 1000.0 / 18.2;
        edges.push_back({now, 0.0f});
    }
    now += 100.0;
    edges.push_back({now, 440.0f});
    now += 2.0 * 1000.0 / 18.2;
    edges.push_back({now, 0.0f});
    for (const EdgeAt& e : edges) b.speaker(e.ms, e.hz);
    b.finish(now);

    const auto got = samples();
    const std::size_t start = first_sound(got);
    ASSERT_LT(start, got.size());
    // The same timeline rendered here, from the first tone's sample on.
    AudioClock clock(rate);
    clock.anchor(0.0, static_cast<std::int64_t>(start));
    SpeakerSynth expected_synth(rate, SpeakerSynth::amplitude_for_volume(SpeakerSynth::default_volume));
    for (const EdgeAt& e : edges) expected_synth.add_edge(clock.sample_at(e.ms), e.hz);
    std::vector<std::int16_t> expected(static_cast<std::size_t>(clock.sample_at(now)) + 10);
    expected_synth.render(expected.data(), expected.size());
    ASSERT_GE(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "sample " << i;
    for (std::size_t i = expected.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "sample " << i;
}

// The console's own tones, paced in real time frame by frame: the sweep of
// 174 tones of 0.1 tick is one unbroken sound of exactly its length.
TEST_F(WindowBackendTest, ConsoleSweepIsOneSoundOfExactLength) {
    // A generous latency keeps a busy test machine from delaying an edge.
    WindowBackend& b = open({.audio_latency_ms = 300});
    const int rate = b.audio_rate();
    ASSERT_GT(rate, 0);
    double end_ms = 0;
    {
        Console con(b, ConsoleOptions{});
        for (int i = 0; i < 174; ++i) con.sound_tone(200.0f + 10.0f * static_cast<float>(i), 0.1f);
        end_ms = con.now_ms();
        b.finish(end_ms);
    }
    const auto got = samples();
    const std::size_t start = first_sound(got);
    ASSERT_LT(start, got.size());
    std::size_t end = start;
    while (end < got.size() && got[end] != 0) ++end;
    // Up to two samples of ramp follow the last one (fewer when it ends mid-swing).
    const auto length = static_cast<long long>(end - start);
    const long long exact = std::llround(174 * (static_cast<double>(0.1f) * 1000.0 / 18.2) * rate / 1000.0);
    EXPECT_GE(length, exact);
    EXPECT_LE(length, exact + 2);
    for (std::size_t i = end; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "sound after the sweep at " << i;
}

TEST_F(WindowBackendTest, MutedOrWithoutADeviceTheProgramRunsSilent) {
    {
        WindowBackend& b = open({.mute = true});
        ASSERT_GT(b.audio_rate(), 0);
        b.speaker(0, 440.0f);
        b.speaker(200, 0.0f);
        b.sleep_until(250);
        b.finish(250);
        const auto got = samples();
        EXPECT_GT(got.size(), 0u);
        EXPECT_EQ(first_sound(got), got.size());
    }
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    WindowBackend& b = open();
    EXPECT_EQ(b.audio_rate(), 0);
    b.speaker(0, 440.0f);
    b.speaker(100, 0.0f);
    push_key(SDL_SCANCODE_F12);  // still toggles, with nothing to silence
    b.pump();
    EXPECT_TRUE(b.muted());
    b.finish(100);
}

// Reads a PNG as 0xRRGGBB pixels.
std::vector<std::uint32_t> read_png(const std::filesystem::path& path, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        out.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    return out;
}

// Ctrl+F5, Alt+F5 and Ctrl+F7 write into the captures folder, named by
// the program; the screenshot is the dump of the same moment.
TEST_F(WindowBackendTest, ScreenshotsAndRecordingsGoToTheCapturesFolder) {
    const auto dir = audio_file_.parent_path() / (audio_file_.stem().string() + "-captures");
    WindowBackend& b = open({.scale = 1, .program = "mazelock", .captures = dir});
    Console con(b, ConsoleOptions{});
    con.set_screen_mode(GRAPHICS_MEDIUM);
    con.draw_line(10, 10, 300, 190, 2);
    con.locate(5, 3);
    con.print_text("Hello");
    con.count_loop(200);  // a few frames go by
    const Snapshot at_shot = con.snapshot();
    push_key(SDL_SCANCODE_F5, KMOD_LCTRL);
    push_key(SDL_SCANCODE_F7, KMOD_LCTRL);  // the recording starts
    b.pump();
    con.count_loop(400);
    con.draw_line(0, 199, 319, 0, 1);
    con.count_loop(400);
    push_key(SDL_SCANCODE_F5, KMOD_LALT);
    push_key(SDL_SCANCODE_F7, KMOD_RCTRL);  // and stops
    b.pump();

    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 3u);
    for (const auto& f : files) EXPECT_EQ(f.filename().string().substr(0, 9), "mazelock-");
    const auto gif = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.extension() == ".gif"; });
    ASSERT_NE(gif, files.end());
    EXPECT_GT(std::filesystem::file_size(*gif), 100u);
    files.erase(gif);

    int w = 0, h = 0;
    read_png(files[0], w, h);
    if (w != 320) std::swap(files[0], files[1]);  // the names differ only by time, or by "-2"
    const auto shot = read_png(files[0], w, h);
    std::vector<std::uint32_t> dump;
    for (const std::uint8_t c : at_shot.pixels) dump.push_back(cga_rgb[c]);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(shot, dump);
    const auto shown = read_png(files[1], w, h);
    EXPECT_EQ(w, 704);  // 4:3 at scale 1, with the border
    EXPECT_EQ(h, 528);
    ASSERT_EQ(shown.size(), 704u * 528u);
    EXPECT_EQ(shown[0], 0x000000u);
    EXPECT_EQ(shown[static_cast<std::size_t>((24 + 479) * 704 + 32 + 1)],
              cga_rgb[11]);  // the second line's end, bottom left
    std::filesystem::remove_all(dir);
}

// A kept scale too large for this screen (the dummy driver's 1024x768) opens what fits.
TEST_F(WindowBackendTest, AScaleLargerThanTheScreenOpensWhatFits) {
    WindowBackend& b = open({.scale = 16});
    int w = 0, h = 0;
    SDL_GetWindowSize(b.window(), &w, &h);
    EXPECT_EQ(w, 704);
    EXPECT_EQ(h, 528);
}

TEST_F(WindowBackendTest, VolumeStepsAndChangesAreReported) {
    std::vector<WindowOptions> reported;
    WindowBackend& b = open({.on_settings_changed = [&](const WindowOptions& o) { reported.push_back(o); }});
    for (int i = 0; i < 6; ++i) push_key(SDL_SCANCODE_F11, KMOD_LCTRL);  // 40 down to 0, and no lower
    push_key(SDL_SCANCODE_F12, KMOD_LCTRL);
    push_key(SDL_SCANCODE_F12);
    push_key(SDL_SCANCODE_RETURN, KMOD_LALT);
    b.pump();
    ASSERT_EQ(reported.size(), 9u);
    EXPECT_EQ(reported[0].volume, 30);
    EXPECT_EQ(reported[5].volume, 0);
    EXPECT_EQ(reported[6].volume, 10);
    EXPECT_TRUE(reported[7].mute);
    EXPECT_TRUE(reported[8].fullscreen);
    RecordingSink sink;
    b.poll_input(sink);
    EXPECT_TRUE(sink.keys.empty());  // none of them reaches the program
    EXPECT_GT(SpeakerSynth::amplitude_for_volume(SpeakerSynth::default_volume), 0);
    EXPECT_LT(SpeakerSynth::amplitude_for_volume(SpeakerSynth::default_volume), 32767.0 / 4);
}

// A chained program opens its window as the last one left it.
TEST_F(WindowBackendTest, WindowStateCarriesPlaceSizeFullScreenAndSound) {
    WindowOptions options;
    options.x = 40;
    options.y = 30;
    options.width = 800;
    options.height = 600;
    options.mute = true;
    WindowBackend& b = open(options);
    const std::string state = window_state(b);
    WindowOptions next;
    apply_window_state(next, state);
    EXPECT_EQ(next.width, 800);
    EXPECT_EQ(next.height, 600);
    EXPECT_TRUE(next.mute);
    EXPECT_FALSE(next.fullscreen);
    WindowBackend& again = open(next);
    int w = 0, h = 0;
    SDL_GetWindowSize(again.window(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(again.muted());
}

// A size carried over, however large, opens a window no larger than the
// display (the dummy driver's is 1024x768).
TEST_F(WindowBackendTest, ACarriedSizeIsKeptWithinTheDisplay) {
    WindowOptions options;
    apply_window_state(options, "0,0,16384,16384,0,0");
    WindowBackend& b = open(options);
    SDL_Rect usable{0, 0, 0, 0};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(b.window(), &w, &h);
    EXPECT_EQ(w, usable.w);
    EXPECT_EQ(h, usable.h);
}

TEST(WindowState, MalformedTextsChangeNothing) {
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6,7", "a,2,3,4,0,0", "1,2,-3,4,0,0", "1,2,3,4,2,0", "1,,3,4,0,0",
                            "1,2,3,4,0,0 ", "1,2,99999,4,0,0", "-9223372036854775808,0,640,480,0,0"}) {
        WindowOptions o;
        apply_window_state(o, bad);
        EXPECT_EQ(o.x, -1) << bad;
        EXPECT_EQ(o.width, 0) << bad;
        EXPECT_FALSE(o.fullscreen) << bad;
    }
    WindowOptions o;
    apply_window_state(o, "10,20,704,528,1,0");
    EXPECT_EQ(o.x, 10);
    EXPECT_EQ(o.y, 20);
    EXPECT_EQ(o.width, 704);
    EXPECT_EQ(o.height, 528);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.mute);
}

}  // namespace
}  // namespace console
