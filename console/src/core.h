// The emulated PC behind a Console: memory, CGA registers, text cursor,
// keyboard buffer, speaker, random generator and the virtual clock.
#pragma once

#include "front_door.h"

#include <console>
#include <console_backend>

#include "output_file.h"

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Linear addresses of the PC memory the programs see.
inline constexpr std::uint32_t memory_size = 0x100000;
inline constexpr std::uint32_t cga_base = 0xB8000;
inline constexpr std::uint32_t mono_base = 0xB0000;
inline constexpr std::uint32_t equipment_byte = 0x410;
inline constexpr std::uint32_t bios_video_mode = 0x449;
inline constexpr std::uint32_t bios_columns = 0x44A;

// CGA registers.
inline constexpr std::uint16_t port_mode_control = 0x3D8;
inline constexpr std::uint16_t port_colour_select = 0x3D9;
inline constexpr std::uint16_t port_status = 0x3DA;

// Display timing: frames of the CGA's 59.92 Hz refresh.
inline constexpr double frame_ms = 1000.0 / 59.92;
inline constexpr int cursor_toggle_frames = 8;
inline constexpr int blink_toggle_frames = 16;

// Costs of console operations themselves (the program-visible work kinds
// are in costs.cpp together with these).
enum class Op {
    text_char,      // one character printed in a text mode
    graphics_char,  // one character printed in a graphics mode
    key_poll,       // one read_key that found no key
    key_read,       // one read_key or wait_key that returned a key
    clear,          // clear_screen / mode change
    pixel,          // one pixel set or read
    random,         // one random_fraction
    port,           // one port access
    memory,         // one read/write_memory_byte
};
double op_cost_ms(Op op);
double work_cost_ms(Work work);

// Everything the display picture depends on, to tell when it may have changed.
struct DisplayState {
    std::vector<std::uint8_t> video;
    std::array<int, 11> regs{};
    bool operator==(const DisplayState&) const = default;
};

class Core final : public InputSink {
public:
    Core(Backend& backend, ConsoleOptions options);
    ~Core() override;

    // ---- clock
    void advance(double ms);
    DisplayState display_state() const;
    void charge(Op op, long count = 1) { advance(op_cost_ms(op) * static_cast<double>(count)); }

    // ---- trace (the lines of a program's life are in front_door.cpp)
    void trace(const std::string& line);
    void trace_start();
    void trace_chain(std::string_view program);

    // ---- memory layout
    std::uint32_t text_base() const;
    std::uint8_t* cell(int r, int c);  // character byte of a text cell (text modes)
    bool graphics() const { return mode != TEXT; }
    void put_pixel(int x, int y, int colour);
    int pixel_at(int x, int y) const;
    int width_pixels() const { return mode == GRAPHICS_HIGH ? 640 : (mode == GRAPHICS_MEDIUM ? 320 : cols * 8); }
    int default_colour() const { return mode == GRAPHICS_HIGH ? 1 : 3; }

    // ---- text
    std::uint8_t attribute() const;
    void set_mode(ScreenMode m, int columns, bool keep_colours = false);
    void clear();
    void put_glyph(int r, int c, std::uint8_t ch);
    void line_end();
    void scroll_up();
    void print_byte(std::uint8_t ch);
    int char_in_cell(int r, int c) const;

    // ---- keyboard
    void poll(bool looking);
    void wait_poll();        // a poll that found no key, in a blocking read
    void check_exhausted();  // ends the run when the key script is used up and the program waits
    [[noreturn]] void stop(ProgramStop::Reason reason, int status = 0, std::string program = {});

    // ---- display
    // for_dump: blinking cells in their visible phase, no cursor; draw_cursor:
    // the cursor in the pixels (false for a back-end that shows it itself).
    Frame render(bool for_dump, bool draw_cursor = true) const;
    Snapshot make_snapshot() const;
    std::string screen_text() const;
    // Writes PREFIX.txt and PREFIX.png; on failure, which one and why.
    std::optional<std::string> write_dump(const std::string& prefix) const;

    // InputSink
    void key(std::string text) override;
    void snap(std::string_view name) override;
    void quit() override;
    Moment moment() const override { return poll_moment; }

private:
    // The machine's state: the console's services (Console) and the front
    // door (front_door.h) are the only ways to it from outside.
    friend class Console;
    friend ProgramRun run_program_start(Backend& backend, StartOptions options, const ProgramEntry& entry);
    friend KeyboardBuffer take_keyboard_buffer(Console& con);
    friend std::size_t keys_buffered(Console& con);
    friend std::vector<std::string> take_output_failures(Console& con);
    friend std::map<std::string, Snapshot> take_snaps(Console& con);
    friend std::size_t snaps_held(Console& con);

    // The two halves of render: the text mode's cells and the graphics modes' pixels.
    void render_text(Frame& f, bool for_dump, bool draw_cursor) const;
    void render_graphics(Frame& f, bool for_dump, bool draw_cursor) const;

    Backend& backend;
    ConsoleOptions options;

    std::vector<std::uint8_t> memory;  // the first megabyte
    ScreenMode mode = TEXT;
    int cols = 80;               // text columns in every mode
    int text_width_memory = 80;  // width TEXT returns to
    int row = 1, col = 1;        // cursor
    bool wrap_pending = false;   // last column written, next char goes below
    bool cursor_shown = false;
    int cursor_top = 6, cursor_bottom = 7;
    int fg = 7, bg = 0;  // fg 0-31 (16-31 blink), bg 0-7
    std::uint8_t mode_control = 0x29;
    std::uint8_t colour_select = 0x30;
    int pen_x = 0, pen_y = 0;  // graphics pen

    KeyboardBuffer keys;             // keyboard buffer of key texts
    std::size_t keyboard_limit = 0;  // 0: no limit
    double exhausted_since = -1;     // first empty poll after the script ran out

    double now = 0;  // virtual clock, ms
    double next_frame = frame_ms;
    long frame_count = 0;
    std::uint32_t rng_state = 0x2F6B1D;

    std::vector<std::string> trace_lines;
    std::map<std::string, Snapshot> snaps;  // kept only with keep_snaps
    bool keep_snaps = false;                // for the test harness; a run only writes its snaps
    std::unique_ptr<AppendFile> trace_out;
    std::vector<std::string> output_failures;  // what could not be written, and why: the host says so
    Frame last_frame;
    DisplayState last_state;
    bool have_last_frame = false;
    bool closed = false;  // the window was closed
    Moment poll_moment;   // the one of the poll under way
};

// The machine behind a console, for the console's own sources (the host
// and the harness go through the front door, front_door.h).
Core& core_of(Console& con);

// Writes a frame as a PNG at one pixel per mode pixel; "" or the reason it
// did not.
std::string write_png(const std::string& path, const Frame& frame);

}  // namespace console
