// What each piece of work costs on the virtual clock, in milliseconds: the
// one place that sets how fast the emulated PC is. The values put the
// programs at the pace of an early PC: wipes and the dissolve are visible
// animations, counters can be read, a strip scrolls at a steady speed.
#include "core.h"

namespace console {

double work_cost_ms(Work work) {
    switch (work) {
        case Work::basic_loop_step: return 0.5;  // ~2000 empty FOR steps a second
        case Work::integer_loop_step: return 0.02;
        case Work::delay_loop_step: return 0.3;  // delay_loop(1000) = 0.3 s
        case Work::unpacked_byte: return 0.004;  // a 120-line strip window: ~25 ms
        case Work::copied_byte: return 0.003;
        case Work::copy_call: return 0.5;    // the dissolve's 1780 copies: ~0.9 s
        case Work::file_block: return 0.25;  // floppy-like: 32 KB in about a second
        case Work::file_open: return 10.0;
    }
    return 0;
}

double op_cost_ms(Op op) {
    switch (op) {
        case Op::text_char: return 0.1;
        case Op::graphics_char: return 1.0;  // the BIOS draws text in graphics slowly
        case Op::key_poll: return 1.0;
        case Op::key_read: return 0.05;
        case Op::clear: return 2.0;
        case Op::pixel: return 0.01;
        case Op::random: return 0.05;
        case Op::port: return 0.002;
        case Op::memory: return 0.002;
    }
    return 0;
}

}  // namespace console
