// Start-up: the screen and its palette, the dissolve tables, the return
// marker, the loading text and the ten title steps.
#include "menu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using pictures::BankPicture;

constexpr std::uint16_t cga_status_port = 0x3DA;
constexpr std::uint16_t cga_mode_control_port = 0x3D8;
constexpr std::uint8_t vertical_retrace_bit = 0x08;
// 320x200 graphics, video on, colour burst off: black, cyan, red, white
// (light, with the mode's colour select).
constexpr std::uint8_t menu_mode_control = 0x0E;

// The integer part of r x n, in single precision as the tables were made.
int scaled(float r, int n) { return static_cast<int>(std::floor(r * static_cast<float>(n))); }

const pictures::Bank& title_bank() { return *pictures::find_bank("main"); }
const BankPicture& title_picture(int number) { return *pictures::find_picture(title_bank(), number); }

}  // namespace

void run_zorblatt(console::Console& con) {
    Zorblatt program{con};
    program.run();
}

void Zorblatt::run() {
    start_up();
    if (current_item == 0) {
        show_loading_text();
        play_title();
    }
    for (;;) {
        menu_start();
        run_strip_viewer();
    }
}

void Zorblatt::start_up() {
    con.set_screen_mode(console::GRAPHICS_MEDIUM);
    con.clear_screen();
    set_palette();
    build_dissolve_tables();
    current_item = read_return_marker();
}

void Zorblatt::set_palette() {
    // The register is written during vertical retrace, so the change does not
    // tear the picture.
    while ((con.read_port(cga_status_port) & vertical_retrace_bit) == 0) {}
    con.write_port(cga_mode_control_port, menu_mode_control);
}

void Zorblatt::build_dissolve_tables() {
    // The draws come in this order and the generator is not reseeded, so
    // every run dissolves the same way. Each index stays inside its table
    // even where r x n rounds up to n.
    for (int i = 0; i < 20; ++i) column_order[i] = i;
    for (int i = 0; i <= 18; ++i) {
        const int j = i + scaled(con.random_fraction(), 19 - i);
        std::swap(column_order[j], column_order[i]);
    }
    for (int i = 0; i < 89; ++i) pair_order[i] = i;
    for (int i = 0; i <= 88; ++i) {
        const int j = i + scaled(con.random_fraction(), 88 - i);
        std::swap(pair_order[j], pair_order[i]);
    }
    for (int i = 0; i <= 88; ++i) column_phase[i] = scaled(con.random_fraction(), 19);
}

// A missing or short file reads as 0: a fresh start.
int Zorblatt::read_return_marker() {
    console::DosFile file = con.open_file(marker_file);
    std::array<std::uint8_t, 1> byte{0};
    file.read_at(pictures::return_marker_offset, byte);
    engine.close_file(file);
    return byte[0];
}

// Writes only the marker byte (a short file is extended with zero bytes
// first). A missing "main.pac" is left missing: the write is dropped, and
// the next start is a fresh one.
void Zorblatt::write_return_marker(int value) {
    if (!con.open_file(marker_file).is_open()) return;
    console::DosFile file = con.open_file(marker_file, console::FileAccess::read_write);
    file.write_byte_at(pictures::return_marker_offset, static_cast<std::uint8_t>(value));
    engine.close_file(file);
}

void Zorblatt::show_loading_text() {
    for (int i = 0; i < 3; ++i) con.print_text("", true);
    for (const std::string_view line : loading_text) con.print_text(line, true);
    step_done("loading text");
}

void Zorblatt::step_done(std::string_view step) {
    if (on_step) on_step(step);
}

void Zorblatt::delay_loop(long n) {
    if (on_pause) on_pause("delay_loop", n);
    engine.delay_loop(n);
}

void Zorblatt::integer_count(long n) {
    if (on_pause) on_pause("integer count", n);
    con.spend(console::Work::integer_loop_step, n);
}

void Zorblatt::unpack_picture(pictures::SourceStore store, const BankPicture& p) {
    pictures::UnpackSettings& u = engine.unpack_settings;
    u.source = store;
    u.marker_offset = p.offset;
    u.token_offset = p.offset + 2;
    u.target_count = engine.window.height * engine.window.width + 1;
    engine.unpack_window();
}

void Zorblatt::show_at_once(const BankPicture& p) {
    engine.set_window(p.x, p.y, p.height, p.width);
    unpack_picture(pictures::SourceStore::packed_store, p);
    engine.copy_window();
    step_done("at once");
}

void Zorblatt::play_title() {
    engine.load_bank_blocks(title_bank().name, 0, title_bank().blocks - 1);
    title_frames(title_picture(1));
    title_bands(title_picture(2));
    show_at_once(title_picture(3));
    title_dissolve(title_picture(4));
    title_upwards(title_picture(5));
    show_at_once(title_picture(6));
    title_diagonal(title_picture(7));
    tone_sweep();
    show_at_once(title_picture(8));
}

// Two 32-line frames, one after the other, in the same place.
void Zorblatt::title_frames(const BankPicture& p) {
    engine.set_window(p.x, p.y, p.height, p.width);
    con.clear_screen();
    unpack_picture(pictures::SourceStore::packed_store, p);
    pictures::CopySettings& c = engine.copy_settings;
    c.bytes_per_line = p.width;
    c.line_pairs = p.height / 4;
    c.source_skip = 0;
    c.screen_offset = pictures::screen_offset(p.x, p.y);
    for (int frame = 0; frame < 2; ++frame) {
        c.source_offset = 1 + p.width * (p.height / 2) * frame;
        engine.copy_window();
        step_done("frames");
        delay_loop(1000);
    }
}

// Three 12-line bands, 14 lines apart, wiped in column by column: first with
// rows 0-35 of the picture, then with rows 36-71 over them.
void Zorblatt::title_bands(const BankPicture& p) {
    engine.set_window(p.x, p.y, p.height, p.width);
    unpack_picture(pictures::SourceStore::packed_store, p);
    pictures::CopySettings& c = engine.copy_settings;
    c.bytes_per_line = 1;
    c.source_skip = p.width - 1;
    c.line_pairs = 6;
    for (int k = 0; k <= 1; ++k) {
        for (int j = 0; j <= 2; ++j) {
            for (int col = 0; col <= 79; ++col) {
                c.source_offset = 1 + p.width * (36 * k + 12 * j) + col;
                c.screen_offset = pictures::screen_offset(p.x, p.y) + 560 * j + col;
                engine.copy_window();
                step_done("bands");
                delay_loop(25);
            }
        }
    }
}

// Twenty passes over the line pairs in pair_order; each visit reveals the
// pair's next byte column in column_order. No pause: the copies set the pace.
void Zorblatt::title_dissolve(const BankPicture& p) {
    engine.set_window(p.x, p.y, p.height, p.width);
    unpack_picture(pictures::SourceStore::packed_store, p);
    pictures::CopySettings& c = engine.copy_settings;
    c.bytes_per_line = 1;
    c.source_skip = p.width - 1;
    c.line_pairs = 1;
    for (int pass = 0; pass <= 19; ++pass) {
        for (int q = 0; q <= 88; ++q) {
            const int pair = pair_order[q];
            const int r = column_phase[pair];
            const int col = column_order[r];
            c.source_offset = 1 + 2 * p.width * pair + col;
            c.screen_offset = pictures::screen_offset(p.x, p.y) + 80 * pair + col;
            engine.copy_window();
            step_done("dissolve");
            column_phase[pair] = (r + 1) % 20;
        }
    }
}

// The picture builds up from its bottom line pair to its top.
void Zorblatt::title_upwards(const BankPicture& p) {
    engine.set_window(p.x, p.y, p.height, p.width);
    unpack_picture(pictures::SourceStore::packed_store, p);
    pictures::CopySettings& c = engine.copy_settings;
    c.bytes_per_line = p.width;
    c.line_pairs = 1;
    c.source_skip = 0;
    for (int m = p.height / 2 - 1; m >= 0; --m) {
        c.source_offset = 1 + 2 * p.width * m;
        c.screen_offset = pictures::screen_offset(p.x, p.y) + 80 * m;
        engine.copy_window();
        step_done("upwards");
        delay_loop(250);
    }
}

// One anti-diagonal (line pair k, byte j, k + j = i) per step, from the
// top-left corner. The last two steps find no byte and copy nothing.
void Zorblatt::title_diagonal(const BankPicture& p) {
    engine.set_window(p.x, p.y, p.height, p.width);
    unpack_picture(pictures::SourceStore::packed_store, p);
    pictures::CopySettings& c = engine.copy_settings;
    c.bytes_per_line = 1;
    c.source_skip = p.width - 1;
    c.line_pairs = 1;
    const int last_pair = p.height / 2 - 1;
    const int last_byte = p.width - 1;
    for (int i = 0; i <= 72; ++i) {
        int k = std::min(i, last_pair);
        int j = std::max(i - last_pair, 0);
        while (k >= 0 && j <= last_byte) {
            c.source_offset = 1 + 2 * p.width * k + j;
            c.screen_offset = pictures::screen_offset(p.x, p.y) + 80 * k + j;
            engine.copy_window();
            step_done("diagonal");
            k = k - 1;
            j = j + 1;
        }
    }
}

// Twelve tones falling from 4960 Hz to 560 Hz, one clock tick each.
void Zorblatt::tone_sweep() {
    for (int i = 1; i <= 111; i += 10) con.sound_tone(static_cast<float>(5000 - 40 * i), 1);
}
