// A console on a back-end that shows, sounds and reads nothing, with its DOS
// directory in a fresh temporary folder: for the engine's tests, benchmark
// and fuzz target.
#pragma once

#include <console>
#include <console_backend>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <system_error>

namespace pictures::testing {

class QuietBackend : public console::Backend {
public:
    bool realtime() const override { return false; }
    void present(const console::Frame&, bool, double) override {}
    void speaker(double, float) override {}
    void poll_input(console::InputSink&, double, bool, bool) override {}
    bool input_exhausted() const override { return true; }
    void sleep_until(double) override {}
};

struct QuietConsole {
    QuietConsole() : directory(make_directory()), con(backend, options(directory)) {
        con.set_screen_mode(console::GRAPHICS_MEDIUM);
    }
    ~QuietConsole() {
        std::error_code ec;
        std::filesystem::remove_all(directory, ec);
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

    // Writes a file into the console's directory.
    void write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void remove(const std::string& name) const {
        std::error_code ec;
        std::filesystem::remove(directory / name, ec);
    }

    std::filesystem::path directory;
    QuietBackend backend;
    console::Console con;

private:
    static std::filesystem::path make_directory() {
        std::random_device rd;
        for (;;) {
            auto p = std::filesystem::temp_directory_path() / ("zorblatt-pictures-" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(p, ec)) return p;
        }
    }
    static console::ConsoleOptions options(const std::filesystem::path& dir) {
        console::ConsoleOptions o;
        o.program_name = "pictures";
        o.directory = dir;
        return o;
    }
};

}  // namespace pictures::testing
