#include "core.h"

#include <charconv>
#include <cmath>

namespace console {

Core::Core(Backend& b, ConsoleOptions o) : backend(b), options(std::move(o)), memory(memory_size, 0) {
    // BIOS equipment byte: one diskette drive, initial video mode 80x25
    // colour (bits 4-5 = 10b) or 80x25 monochrome (11b).
    memory[equipment_byte] = options.monochrome ? 0x31 : 0x21;
    if (options.trace_file) {
        trace_out = std::make_unique<std::ofstream>(*options.trace_file, std::ios::app);
    }
    set_mode(TEXT, 80);
    if (!options.program_name.empty()) trace("start " + options.program_name);
}

Core::~Core() = default;

void Core::advance(double ms) {
    if (ms > 0) now += ms;
    while (now >= next_frame) {
        const double t = next_frame;
        next_frame += frame_ms;
        ++frame_count;
        if (backend.realtime()) {
            // Render only when what the display shows may have changed: the
            // video memory, the registers, the cursor, or the blink phases.
            DisplayState d = display_state();
            bool changed = false;
            if (!have_last_frame || d != last_state) {
                Frame f = render(false);
                changed = !have_last_frame || f.pixels != last_frame.pixels || f.border != last_frame.border ||
                          f.width != last_frame.width;
                last_frame = std::move(f);
                last_state = std::move(d);
                have_last_frame = true;
            }
            backend.present(last_frame, changed, t);
            backend.sleep_until(t);
            // Input at frame times too, so closing the window ends a program
            // that is busy without looking for keys.
            backend.poll_input(*this, t, false, keys.empty());
            if (closed) stop(ProgramStop::Reason::window_closed, 0);
        }
    }
}

DisplayState Core::display_state() const {
    DisplayState d;
    const std::size_t bytes = mode == TEXT ? static_cast<std::size_t>(cols) * 50 : 16384;
    const std::uint8_t* base = &memory[mode == TEXT ? text_base() : cga_base];
    d.video.assign(base, base + bytes);
    d.regs = {static_cast<int>(mode), cols, mode_control, colour_select, row, col, cursor_shown ? 1 : 0,
              cursor_top, cursor_bottom, static_cast<int>((frame_count / blink_toggle_frames) % 2),
              static_cast<int>((frame_count / cursor_toggle_frames) % 2)};
    return d;
}

void Core::trace(const std::string& line) {
    trace_lines.push_back(line);
    if (trace_out && *trace_out) {
        *trace_out << line << '\n';
        trace_out->flush();
    }
}

std::uint32_t Core::text_base() const {
    return (options.monochrome && mode == TEXT) ? mono_base : cga_base;
}

std::uint8_t* Core::cell(int r, int c) {
    return &memory[text_base() + static_cast<std::uint32_t>(((r - 1) * cols + (c - 1)) * 2)];
}

void Core::stop(ProgramStop::Reason reason, int status, std::string program) {
    throw ProgramStop{reason, status, std::move(program)};
}

void Core::snap(std::string_view name) {
    Snapshot s = make_snapshot();
    if (options.screen_prefix) write_dump(*options.screen_prefix + "-" + std::string(name));
    snaps[std::string(name)] = std::move(s);
}

// ---------------------------------------------------------------- Console

namespace {
std::string shortest(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}
}  // namespace

Console::Console(Backend& backend, ConsoleOptions options)
    : core_(std::make_unique<Core>(backend, std::move(options))) {}

Console::~Console() = default;

double Console::now_ms() const { return core_->now; }

void Console::spend(Work work, long count) {
    if (count > 0) core_->advance(work_cost_ms(work) * static_cast<double>(count));
}

const std::vector<std::string>& Console::trace() const { return core_->trace_lines; }

void Console::sound_tone(float hz, float ticks) {
    Core& c = *core_;
    c.trace("tone " + shortest(hz) + " " + shortest(ticks));
    if (!(ticks > 0) || !std::isfinite(ticks) || !std::isfinite(hz)) return;
    const double ms = static_cast<double>(ticks) * 1000.0 / 18.2;
    c.backend.speaker(c.now, hz > 0 ? hz : 0.0f);
    c.advance(ms);
    c.backend.speaker(c.now, 0.0f);
}

void Console::beep() {
    Core& c = *core_;
    c.trace("beep");
    c.backend.speaker(c.now, 800.0f);
    c.advance(250.0);
    c.backend.speaker(c.now, 0.0f);
}

std::uint8_t Console::read_memory_byte(std::uint16_t segment, std::uint16_t offset) const {
    const std::uint32_t a = ((static_cast<std::uint32_t>(segment) << 4) + offset) & (memory_size - 1);
    return core_->memory[a];
}

void Console::write_memory_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    core_->charge(Op::memory);
    const std::uint32_t a = ((static_cast<std::uint32_t>(segment) << 4) + offset) & (memory_size - 1);
    // The ROM area above C0000h cannot be written.
    if (a >= 0xC0000) return;
    core_->memory[a] = value;
}

std::uint8_t Console::read_port(std::uint16_t port) {
    Core& c = *core_;
    c.charge(Op::port);
    switch (port) {
        case port_status: {
            // Bit 3: vertical retrace, during the last 1/16 of each frame.
            // Bit 0: display inactive (retrace, or the horizontal blank that
            // comes every 63.7 microseconds).
            const double phase = std::fmod(c.now, frame_ms) / frame_ms;
            const bool vretrace = phase >= 15.0 / 16.0;
            const double line_phase = std::fmod(c.now * 1000.0, 63.7) / 63.7;
            const bool hblank = line_phase >= 0.75;
            return static_cast<std::uint8_t>((vretrace ? 0x08 : 0) | ((vretrace || hblank) ? 0x01 : 0));
        }
        case port_colour_select: return c.colour_select;
        default: return 0xFF;  // the mode-control register is write-only
    }
}

void Console::write_port(std::uint16_t port, std::uint8_t value) {
    Core& c = *core_;
    c.charge(Op::port);
    if (port == port_mode_control) c.mode_control = value;
    if (port == port_colour_select) c.colour_select = value;
}

std::span<std::uint8_t, 16384> Console::graphics_memory() {
    return std::span<std::uint8_t, 16384>(&core_->memory[cga_base], 16384);
}

float Console::random_fraction() {
    Core& c = *core_;
    c.charge(Op::random);
    // 24-bit linear congruential generator (full period), same sequence every run.
    c.rng_state = (c.rng_state * 0x3B5B1Du + 0x5B1A3Fu) & 0xFFFFFFu;
    return static_cast<float>(c.rng_state) / 16777216.0f;
}

void Console::chain_program(std::string_view name) {
    core_->trace("chain " + std::string(name));
    core_->stop(ProgramStop::Reason::chained, 0, std::string(name));
}

void Console::end_program() { core_->stop(ProgramStop::Reason::ended, 0); }

Snapshot Console::snapshot() const { return core_->make_snapshot(); }

void Console::write_dump(const std::string& prefix) const { core_->write_dump(prefix); }

ScreenMode Console::screen_mode() const { return core_->mode; }
int Console::columns() const { return core_->cols; }

}  // namespace console
