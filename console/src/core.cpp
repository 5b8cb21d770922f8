// The emulated PC itself: its state, the virtual clock with its frames,
// the trace and the layout of video memory.
#include "core.h"

#include <cerrno>
#include <cmath>

namespace console {

Core::Core(Backend& b, ConsoleOptions o) : backend(b), options(std::move(o)), memory(memory_size, 0) {
    // BIOS equipment byte: one diskette drive, initial video mode 80x25
    // colour (bits 4-5 = 10b) or 80x25 monochrome (11b).
    memory[equipment_byte] = options.monochrome ? 0x31 : 0x21;
    if (options.trace_file) {
        trace_out = std::make_unique<AppendFile>(*options.trace_file);
        if (!trace_out->is_open())
            output_failures.push_back("cannot write the trace " + options.trace_file->string() + ": " +
                                      trace_out->error());
    }
    set_mode(TEXT, 80);
    if (!options.program_name.empty()) trace_start();
}

Core::~Core() = default;

void Core::advance(double ms) {
    if (ms > 0) now += ms;
    const bool realtime = backend.realtime();
    if (!realtime && !backend.wants_frames()) {
        // Nothing is shown: the frames that passed are only counted, at once
        // however many they are.
        if (now >= next_frame && std::isfinite(now)) {
            const double passed = std::floor((now - next_frame) / frame_ms) + 1;
            frame_count += static_cast<long>(passed);
            next_frame += passed * frame_ms;
        }
        return;
    }
    while (now >= next_frame) {
        const double t = next_frame;
        next_frame += frame_ms;
        ++frame_count;
        // Render only when what the display shows may have changed: the
        // video memory, the registers, the cursor, or the blink phases.
        DisplayState d = display_state();
        bool changed = false;
        if (!have_last_frame || d != last_state) {
            Frame f = render(false, !backend.draws_cursor());
            changed = !have_last_frame || f.pixels != last_frame.pixels || f.border != last_frame.border ||
                      f.width != last_frame.width;
            last_frame = std::move(f);
            last_state = std::move(d);
            have_last_frame = true;
        }
        backend.present(last_frame, changed, t);
        if (!realtime) {
            // The program does not run meanwhile: nothing can change before
            // the next blink or cursor phase, so the frames up to it pass at once.
            const long skip =
                std::min<long>(cursor_toggle_frames - 1 - frame_count % cursor_toggle_frames,
                               now >= next_frame ? static_cast<long>((now - next_frame) / frame_ms) + 1 : 0);
            frame_count += skip;
            next_frame += static_cast<double>(skip) * frame_ms;
            continue;
        }
        backend.sleep_until(t);
        // Input at frame times too, so closing the window ends a program
        // that is busy without looking for keys.
        poll_moment = {t, false, keys.empty()};
        backend.poll_input(*this);
        if (closed) stop(ProgramStop::Reason::window_closed, 0);
    }
}

DisplayState Core::display_state() const {
    DisplayState d;
    const std::size_t bytes = mode == TEXT ? static_cast<std::size_t>(cols) * 50 : 16384;
    const std::uint8_t* base = &memory[mode == TEXT ? text_base() : cga_base];
    d.video.assign(base, base + bytes);
    // The blink and cursor phases count only where they can show: a blinking
    // cell in a text mode with blink on, a cursor switched on.
    bool blinking = false;
    if (mode == TEXT && (mode_control & 0x20) != 0) {
        for (std::size_t i = 1; i < bytes && !blinking; i += 2) blinking = (d.video[i] & 0x80) != 0;
    }
    const int blink_phase = blinking ? static_cast<int>((frame_count / blink_toggle_frames) % 2) : 0;
    const int cursor_phase = cursor_shown ? static_cast<int>((frame_count / cursor_toggle_frames) % 2) : 0;
    d.regs = {static_cast<int>(mode), cols,       mode_control,  colour_select, row,         col,
              cursor_shown ? 1 : 0,   cursor_top, cursor_bottom, blink_phase,   cursor_phase};
    return d;
}

void Core::trace(const std::string& line) {
    trace_lines.push_back(line);
    if (trace_out && trace_out->is_open() && trace_out->error().empty()) {
        if (!trace_out->write(line + '\n'))
            output_failures.push_back("cannot write the trace " + options.trace_file->string() + ": " +
                                      trace_out->error());
    }
}

std::uint32_t Core::text_base() const { return (options.monochrome && mode == TEXT) ? mono_base : cga_base; }

std::uint8_t* Core::cell(int r, int c) {
    return &memory[text_base() + static_cast<std::uint32_t>(((r - 1) * cols + (c - 1)) * 2)];
}

void Core::stop(ProgramStop::Reason reason, int status, std::string program) {
    throw ProgramStop{reason, status, std::move(program)};
}

void Core::snap(std::string_view name) {
    if (options.screen_prefix) {
        if (auto failure = write_dump(*options.screen_prefix + "-" + std::string(name)))
            output_failures.push_back(*failure);
    }
    if (keep_snaps) snaps[std::string(name)] = make_snapshot();
}

}  // namespace console
