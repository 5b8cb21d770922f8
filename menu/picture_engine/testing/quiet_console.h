// A console on the headless back-end with no keys, its DOS directory in a
// fresh temporary folder: for the engine's tests, benchmark and fuzz target.
#pragma once

#include <console>

#include "headless_backend.h"
#include "temp_folder.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace pictures::testing {

struct QuietConsole {
    QuietConsole() : con(backend, options(folder.path())) { con.set_screen_mode(console::GRAPHICS_MEDIUM); }

    // Writes or removes a file in the console's directory.
    void write(std::string_view name, std::span<const std::uint8_t> bytes) const { folder.write(name, bytes); }
    void remove(std::string_view name) const { folder.remove(name); }

    test_support::TempFolder folder{"pictures"};
    console::HeadlessBackend backend;
    console::Console con;

private:
    static console::ConsoleOptions options(const std::filesystem::path& dir) {
        console::ConsoleOptions o;
        o.program_name = "pictures";
        o.directory = dir;
        return o;
    }
};

}  // namespace pictures::testing
