// The monitor look in a real window: an X server of the test's own (Xvfb)
// with Mesa's software OpenGL. What the shader drew is read back from the
// window (glReadPixels) and compared with the source lines and colours.
#include "window_backend_sdl.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace console {
namespace {

// The screen's light for an 8-bit value (the screen's gamma, 2.2), and back.
double light(std::uint32_t v) { return std::pow(v / 255.0, 2.2); }
int encoded(double l) { return static_cast<int>(std::lround(std::pow(std::clamp(l, 0.0, 1.0), 1 / 2.2) * 255)); }

struct Channels {
    double r = 0, g = 0, b = 0;
};

class MonitorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.start(2200, 1700)) GTEST_SKIP() << "no Xvfb to run an X server";
        ::setenv("SDL_VIDEODRIVER", "x11", 1);  // this server, or a failure: no other driver instead
        ::unsetenv("SDL_OPENGL_LIBRARY");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
    void TearDown() override { backend_.reset(); }

    // Opens the window at scale m in a look and shows the frame.
    void show(int m, Look look, const Frame& f) {
        backend_.reset();  // one SDL at a time
        backend_ = WindowBackend::open({.mute = true, .scale = m, .look = look});
        ASSERT_TRUE(backend_);
        backend_->pump();
        backend_->present(f, true, 0);
        pixels_ = backend_->drawn(w_, h_);
        ASSERT_EQ(pixels_.size(), static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_));
        picture_ = backend_->picture();
    }
    std::uint32_t at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
    }
    // The mean light of the picture's pixels over source pixels [x0, x1) x [y0, y1).
    Channels mean(const Frame& f, int x0, int x1, int y0, int y1) const {
        const double kx = static_cast<double>(picture_.w) / f.width, ky = static_cast<double>(picture_.h) / f.height;
        Channels sum;
        int n = 0;
        for (int y = picture_.y + static_cast<int>(std::ceil(y0 * ky)); y < picture_.y + static_cast<int>(y1 * ky);
             ++y) {
            for (int x = picture_.x + static_cast<int>(std::ceil(x0 * kx)); x < picture_.x + static_cast<int>(x1 * kx);
                 ++x) {
                const std::uint32_t c = at(x, y);
                sum.r += light(c >> 16 & 255);
                sum.g += light(c >> 8 & 255);
                sum.b += light(c & 255);
                ++n;
            }
        }
        return {sum.r / n, sum.g / n, sum.b / n};
    }
    // The light of one channel along window row y, over picture columns [x0, x1).
    double row_light(int y, int x0, int x1, int shift) const {
        double sum = 0;
        for (int x = x0; x < x1; ++x) sum += light(at(x, y) >> shift & 255);
        return sum / (x1 - x0);
    }

    Xvfb server_;
    std::unique_ptr<WindowBackend> backend_;
    std::vector<std::uint32_t> pixels_;
    int w_ = 0, h_ = 0;
    Rect picture_;
};

Frame filled(int width, int colour) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.pixels.assign(static_cast<std::size_t>(width) * 200u, static_cast<std::uint8_t>(colour));
    return f;
}

// Scanlines: at 4.8 and 7.2 window rows a source line (scales 2 and 3) the
// darkest row between two line centres lies on the lines' boundary, the
// brightest on the centre, and the gap is deep under a dark colour and
// shallow under a bright one. At 2.4 (scale 1) a filled area has no gaps.
TEST_F(MonitorWindow, ScanlinesFallBetweenTheSourceLinesAsDeepAsTheirBrightness) {
    struct Case {
        int scale;
        bool gaps;
    };
    for (const Case c : {Case{2, true}, Case{3, true}, Case{1, false}}) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        Frame f = filled(320, 1);  // blue on the left half, white on the right
        for (int y = 0; y < 200; ++y)
            std::fill_n(&f.pixels[static_cast<std::size_t>(y) * 320u + 160u], 160, std::uint8_t{15});
        show(c.scale, Look::monitor, f);
        ASSERT_EQ(backend_->look(), Look::monitor);
        const double k = picture_.h / 200.0;
        const int left0 = picture_.x + picture_.w / 16, left1 = picture_.x + picture_.w * 7 / 16;
        const int right0 = picture_.x + picture_.w * 9 / 16, right1 = picture_.x + picture_.w * 15 / 16;
        double blue_depth = 0, white_depth = 0;
        int lines = 0;
        for (int i = 20; i < 180; i += 7) {
            // Window rows from this line's centre to the next one's.
            const int from = picture_.y + static_cast<int>(std::floor((i + 0.5) * k));
            const int to = picture_.y + static_cast<int>(std::floor((i + 1.5) * k));
            std::vector<double> blue, white;
            for (int y = from; y < to; ++y) {
                blue.push_back(row_light(y, left0, left1, 0));
                white.push_back(row_light(y, right0, right1, 8));
            }
            const auto darkest = std::min_element(blue.begin(), blue.end()) - blue.begin();
            const auto brightest = std::max_element(blue.begin(), blue.end()) - blue.begin();
            const double boundary = picture_.y + (i + 1) * k;  // in window rows
            const double centre = picture_.y + (i + 0.5) * k;
            if (c.gaps) {
                EXPECT_LE(std::fabs(static_cast<double>(from + darkest) + 0.5 - boundary), 1.0) << "line " << i;
                EXPECT_LE(std::fabs(static_cast<double>(from + brightest) + 0.5 - centre), 1.0) << "line " << i;
            }
            const double blue_max = *std::max_element(blue.begin(), blue.end());
            const double white_max = *std::max_element(white.begin(), white.end());
            blue_depth += 1 - blue[static_cast<std::size_t>(darkest)] / blue_max;
            white_depth += 1 - *std::min_element(white.begin(), white.end()) / white_max;
            ++lines;
        }
        blue_depth /= lines;
        white_depth /= lines;
        if (c.gaps) {
            EXPECT_GE(blue_depth, 0.5);  // the gap has at most half the light of the line
            EXPECT_LE(white_depth, 0.3);
            EXPECT_GE(blue_depth - white_depth, 0.3);
        } else {
            EXPECT_LE(blue_depth, 0.02);
            EXPECT_LE(white_depth, 0.02);
        }
    }
}

// The 16 colours in bands: each band's mean light, read back, stays within
// 12/255 a channel of the sharp colour (after the screen's gamma), and so
// nearer its own colour than any other: the colours are told apart.
TEST_F(MonitorWindow, EveryColourKeepsItsMeanLight) {
    struct Case {
        int width, scale;
    };
    for (const Case c : {Case{320, 2}, Case{640, 1}, Case{640, 3}}) {
        SCOPED_TRACE(std::to_string(c.width) + " columns at scale " + std::to_string(c.scale));
        Frame f = filled(c.width, 0);
        const int band = c.width / 16;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < c.width; ++x)
                f.pixels[static_cast<std::size_t>(y * c.width + x)] = static_cast<std::uint8_t>(x / band);
        show(c.scale, Look::monitor, f);
        ASSERT_EQ(backend_->look(), Look::monitor);
        for (int colour = 0; colour < 16; ++colour) {
            const Channels m = mean(f, colour * band + band / 4, (colour + 1) * band - band / 4, 10, 190);
            const int got[3] = {encoded(m.r), encoded(m.g), encoded(m.b)};
            const std::uint32_t want = cga_rgb[colour];
            const int expected[3] = {static_cast<int>(want >> 16 & 255), static_cast<int>(want >> 8 & 255),
                                     static_cast<int>(want & 255)};
            int nearest = -1, best = 1 << 30;
            for (int other = 0; other < 16; ++other) {
                const std::uint32_t o = cga_rgb[other];
                const int d = std::abs(got[0] - static_cast<int>(o >> 16 & 255)) +
                              std::abs(got[1] - static_cast<int>(o >> 8 & 255)) +
                              std::abs(got[2] - static_cast<int>(o & 255));
                if (d < best) {
                    best = d;
                    nearest = other;
                }
            }
            EXPECT_EQ(nearest, colour);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(got[ch], expected[ch], 12) << "colour " << colour << " channel " << ch;
        }
    }
}

// The sharp look draws as it always did: no GL context, the window's
// surface, and the same pixels as the look's own scaler.
TEST_F(MonitorWindow, SharpIsTheSurfaceAsBefore) {
    Frame f = filled(320, 0);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>(i * 7 % 16);
    show(1, Look::sharp, f);
    EXPECT_EQ(backend_->look(), Look::sharp);
    EXPECT_EQ(SDL_GetWindowFlags(backend_->window()) & SDL_WINDOW_OPENGL, 0u);
    std::vector<std::uint32_t> want(pixels_.size());
    Scaler scaler;
    scaler.set(Scaling::sharp, PixelFormat{});
    const PixelTarget target{want.data(), w_ * 4, 4, w_, h_};
    draw_border(scaler.colours()[0], target, picture_);
    scaler.draw(f, target, picture_, 0, 200);
    EXPECT_EQ(pixels_, want);
}

// Ctrl+F9 switches the look in the same place and size, and the change is
// reported to be kept; without OpenGL the window says so once and stays sharp.
TEST_F(MonitorWindow, CtrlF9SwitchesTheLookAndWithoutGlTheWindowStaysSharp) {
    std::vector<Look> kept;
    backend_ = WindowBackend::open(
        {.mute = true, .scale = 1, .x = 40, .y = 30, .on_settings_changed = [&](const WindowOptions& o) {
             kept.push_back(o.look);
         }});
    ASSERT_TRUE(backend_);
    const Frame f = filled(640, 14);
    backend_->present(f, true, 0);
    auto ctrl_f9 = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_F9;
        e.key.keysym.sym = SDLK_F9;
        e.key.keysym.mod = KMOD_LCTRL;
        SDL_PushEvent(&e);
        backend_->pump();
        backend_->present(f, false, 0);
    };
    ctrl_f9();
    EXPECT_EQ(backend_->look(), Look::monitor);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(backend_->window(), &x, &y);
    SDL_GetWindowSize(backend_->window(), &w, &h);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 704);
    EXPECT_EQ(h, 528);
    pixels_ = backend_->drawn(w_, h_);
    ASSERT_EQ(w_, 704);
    EXPECT_NE(at(352, 264), 0u);  // yellow, through the shader
    ctrl_f9();
    EXPECT_EQ(backend_->look(), Look::sharp);
    EXPECT_EQ(kept, (std::vector<Look>{Look::monitor, Look::sharp}));
    backend_.reset();  // one SDL at a time

    // SDL on X11 loads the GL library this names.
    ::setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so.1", 1);
    ::testing::internal::CaptureStderr();
    backend_ = WindowBackend::open({.mute = true, .scale = 1, .look = Look::monitor, .program = "tintomat"});
    ASSERT_TRUE(backend_);
    EXPECT_EQ(backend_->look(), Look::sharp);
    ctrl_f9();
    ctrl_f9();
    EXPECT_EQ(backend_->look(), Look::sharp);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string note = "the monitor look needs OpenGL";
    EXPECT_NE(said.find(note), std::string::npos) << said;
    EXPECT_EQ(said.find(note), said.rfind(note)) << said;  // once
    backend_->present(f, true, 0);
    pixels_ = backend_->drawn(w_, h_);
    ASSERT_EQ(w_, 704);
    EXPECT_EQ(at(352, 264), 0xFFFF55u);  // sharp yellow
    ::unsetenv("SDL_OPENGL_LIBRARY");
}

}  // namespace
}  // namespace console
