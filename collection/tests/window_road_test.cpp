// Menu -> quiz -> menu in the window, on SDL's dummy video driver, through
// the host's program starts: one window the whole way.
#include "backend_choice.h"
#include "program_starts.h"
#include "programs.h"
#include "window_backend_sdl.h"
#include "window_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace console {
namespace {

namespace fs = std::filesystem;

HostBackend* host_backend = nullptr;
std::vector<std::string> starts;  // "NAME WINDOW-ID" at each program start

// A key press as the window gets it from the desktop.
void press(SDL_Scancode scancode, SDL_Keycode keycode, const char* text) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = scancode;
    down.key.keysym.sym = keycode;
    SDL_PushEvent(&down);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
        SDL_PushEvent(&t);
    }
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    SDL_PushEvent(&up);
}

void note_start(const char* name) {
    auto* window = dynamic_cast<WindowBackend*>(host_backend->backend.get());
    starts.push_back(std::string(name) + " " + std::to_string(window ? SDL_GetWindowID(window->window()) : 0));
}

// The real programs, each told its keys as it starts: b in the menu, Esc
// at the quiz's first prompt, Esc in the menu.
int menu_starts = 0;
void menu(Console& con) {
    note_start("zorblatt");
    if (menu_starts++ == 0) {
        press(SDL_SCANCODE_B, SDLK_b, "b");
    } else {
        press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, nullptr);
    }
    collection_programs()[0].entry(con);
}
void quiz(Console& con) {
    note_start("quizzard");
    press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, nullptr);
    collection_programs()[1].entry(con);
}
void leave(Console& con) {
    note_start("return");
    con.end_program();
}

TEST(CollectionWindow, OneWindowFromTheMenuToTheQuizAndBack) {
    ASSERT_EQ(collection_programs()[0].name, "zorblatt");
    ASSERT_EQ(collection_programs()[1].name, "quizzard");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);

    // A copy of the disk whose marker sends the menu straight to its screen.
    const fs::path dir = fs::temp_directory_path() / ("zorblatt-window-road-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(ZORBLATT_DISK_DIR, dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    {
        std::fstream pac(dir / "main.PAC", std::ios::in | std::ios::out | std::ios::binary);
        pac.seekp(7776);
        pac.put(2);
    }
    const fs::path here = fs::current_path();
    fs::current_path(dir);

    const Program table[] = {{"zorblatt", menu}, {"quizzard", quiz}, {"return", leave}};
    RunContract contract;
    auto made = make_backend(contract, "zorblatt");
    ASSERT_TRUE(std::holds_alternative<HostBackend>(made));
    HostBackend& host = std::get<HostBackend>(made);
    host_backend = &host;
    const int status = run_programs(table, table[0], contract, host);
    fs::current_path(here);
    fs::remove_all(dir);

    EXPECT_EQ(status, 0);
    ASSERT_EQ(starts.size(), 4u);
    const std::string id = starts[0].substr(starts[0].find(' '));
    EXPECT_NE(id, " 0");
    EXPECT_EQ(starts, (std::vector<std::string>{"zorblatt" + id, "quizzard" + id, "zorblatt" + id, "return" + id}));
}

// An exec start hands the window's state on to the next program, the same
// with a recording (ZORBLATT_RECORD) around the window as without one.
TEST(CollectionWindow, AnExecStartHandsOnTheWindowUnderARecording) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("zorblatt-window-exec-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);  // no settings of the user's

    std::vector<std::string> handed_on;
    for (const bool recording : {false, true}) {
        RunContract contract;
        contract.mute = true;
        if (recording) contract.record_path = (dir / "run.gif").string();
        auto made = make_backend(contract, "zorblatt");
        ASSERT_TRUE(std::holds_alternative<HostBackend>(made));
        HostBackend& host = std::get<HostBackend>(made);
        ::unsetenv("ZORBLATT_WINDOW_STATE");
        hand_over_for_exec(host, 0);
        const char* state = std::getenv("ZORBLATT_WINDOW_STATE");
        handed_on.push_back(state ? state : "");
        host.backend->finish(0);
    }
    fs::remove_all(dir);

    ASSERT_EQ(handed_on.size(), 2u);
    const auto plain = parse_window_state(handed_on[0]);
    ASSERT_TRUE(plain.has_value()) << handed_on[0];
    EXPECT_TRUE(plain->mute);
    EXPECT_EQ(handed_on[1], handed_on[0]) << "the recording hid the window";
}

}  // namespace
}  // namespace console
