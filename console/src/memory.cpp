// PC memory and the CGA ports the programs read and write.
#include "core.h"

#include <cmath>

namespace console {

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

}  // namespace console
