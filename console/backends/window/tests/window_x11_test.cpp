// The window on a real X server (Xvfb, started here, with no window
// manager): full screen covers the screen, and the window comes back to its
// size. Read from the server's own frame buffer.
#include "window_backend_sdl.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace console {
namespace {

namespace fs = std::filesystem;

class X11Window : public ::testing::Test {
protected:
    void SetUp() override {
        fbdir_ = fs::temp_directory_path() / ("zorblatt-xvfb-" + std::to_string(::getpid()));
        fs::create_directories(fbdir_);
        if (!server_.start(1024, 768, fbdir_.string())) GTEST_SKIP() << "no Xvfb to run an X server";
        ::setenv("SDL_VIDEODRIVER", "x11", 1);  // this server, or a failure: no other driver instead
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        backend_.reset();
        server_.stop();
        std::error_code ec;
        fs::remove_all(fbdir_, ec);
    }

    // The screen's colour at x, y as 0xRRGGBB, from the server's XWD frame buffer.
    std::uint32_t screen(int x, int y) const {
        std::ifstream in(fbdir_ / "Xvfb_screen0", std::ios::binary);
        std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto field = [&](int i) {
            const auto* p = &d[static_cast<std::size_t>(i) * 4];
            return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
        };
        if (d.size() < 100) return 0xDEAD;
        const std::size_t at =
            field(0) + field(19) * 12 + static_cast<std::size_t>(y) * field(12) + static_cast<std::size_t>(x) * 4;
        if (at + 3 > d.size()) return 0xDEAD;
        return std::uint32_t{d[at + 2]} << 16 | std::uint32_t{d[at + 1]} << 8 | d[at];
    }

    // Waits (a little, for the server) until the screen shows rgb at x, y.
    bool shows(int x, int y, std::uint32_t rgb, const Frame& f) {
        for (int i = 0; i < 40; ++i) {
            backend_->pump();
            backend_->present(f, false, 0);
            if (screen(x, y) == rgb) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void alt_enter() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&e);
        backend_->pump();
    }

    fs::path fbdir_;
    Xvfb server_;
    std::unique_ptr<WindowBackend> backend_;
};

TEST_F(X11Window, FullScreenWithoutAWindowManagerCoversTheScreenAndComesBack) {
    backend_ = WindowBackend::open({.mute = true, .scale = 1});
    ASSERT_TRUE(backend_);
    Frame f;
    f.width = 320;
    f.height = 200;
    f.border = 1;
    f.pixels.assign(320u * 200u, 4);
    backend_->present(f, true, 0);
    ASSERT_TRUE(shows(512, 384, 0xAA0000, f));  // the picture, in the middle
    EXPECT_EQ(screen(0, 0), 0x000000u);         // the bare screen around the window

    alt_enter();
    ASSERT_TRUE(backend_->fullscreen());
    EXPECT_TRUE(shows(0, 0, 0x0000AA, f)) << std::hex << screen(0, 0);  // the border, corner to corner
    EXPECT_EQ(screen(1023, 767), 0x0000AAu);
    EXPECT_EQ(screen(512, 384), 0xAA0000u);

    alt_enter();
    EXPECT_FALSE(backend_->fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(backend_->window(), &w, &h);
    EXPECT_EQ(w, 704);
    EXPECT_EQ(h, 528);
    EXPECT_TRUE(shows(5, 5, 0x000000, f)) << std::hex << screen(5, 5);  // the window is small again
    EXPECT_EQ(screen(512, 384), 0xAA0000u);
}

}  // namespace
}  // namespace console
