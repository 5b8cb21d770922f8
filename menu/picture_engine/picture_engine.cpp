/*
 * Picture bytes go from file to store to screen here, with run-length coded data expanded on the
 * way. For a window picture, set_window fills the settings, a load fills a store, unpack_window
 * expands it into window_buffer and copy_window puts the lines into interleaved graphics memory. A
 * full-screen picture skips window_buffer and expands straight into graphics memory. Banks, screen
 * pictures and strips share packed_store, so loading one overwrites another, while animation banks
 * have their own store. A strip starts with its first blocks, and repeated load_more_strip calls
 * bring in the rest.
 */
#include "picture_engine.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pictures {

namespace {

constexpr int line_bytes = 80;
constexpr int odd_half = 8192;
constexpr int graphics_bytes = 16384;
constexpr int screen_lines = 200;

std::uint8_t* line_start(std::uint8_t* screen, int line) {
    return screen + (line & 1) * odd_half + (line >> 1) * line_bytes;
}

std::string file_name(std::string_view name, const char* extension) {
    std::string s(name);
    s += extension;
    return s;
}

}  // namespace

void PictureEngine::set_window(int x, int y, int height, int width) {
    window = {x, y, height, width};
    unpack_settings = {SourceStore::packed_store, 0, 2, height * width + 1};
    // Source offset 1 steps over the picture's leading byte, counted by the + 1 above. With x 58,
    // y 48 and height 36, the copy makes 18 pairs from screen offset 24 * 80 + 58 = 1978.
    copy_settings = {1, width, 0, height / 2, (y / 2) * line_bytes + x};
    scroll_step = 0;
}

void PictureEngine::unpack_window() {
    const UnpackSettings& u = unpack_settings;
    const bool animation = u.source == SourceStore::animation_store;
    const std::uint8_t* const store = animation ? animation_store.data() : packed_store.data();
    const int store_size = animation ? animation_store_size : packed_store_size;

    std::uint8_t* out = window_buffer.data();
    std::uint8_t* const out_end = window_buffer.data() + window_buffer_size;
    // With the target held inside the buffer, out < target also keeps the single-byte write below
    // in bounds.
    std::uint8_t* const target = window_buffer.data() + std::clamp(u.target_count, 0, window_buffer_size);

    if (u.marker_offset >= 0 && u.marker_offset <= store_size - 2 && u.token_offset >= 0 &&
        u.token_offset < store_size) {
        const std::uint8_t short_marker = store[u.marker_offset];
        const std::uint8_t long_marker = store[u.marker_offset + 1];
        const std::uint8_t* in = store + u.token_offset;
        const std::uint8_t* const in_end = store + store_size;  // the slack after it reads as 0
        // The check comes only after a whole token: the last run is written in
        // full, past target_count, as far as the buffer goes.
        while (out < target && in < in_end) {
            const std::uint8_t b = *in++;
            std::size_t n;
            std::uint8_t v;
            // With markers 1 and 2, the bytes 1 0 5 make four 5s and 2 0 1 5 make 256 of them. If
            // both markers are equal, the short one wins.
            if (b == short_marker) {
                n = std::size_t{in[0]} + 4;
                v = in[1];
                in += 2;
            } else if (b == long_marker) {
                n = std::size_t{in[0]} | std::size_t{in[1]} << 8;
                v = in[2];
                in += 3;
            } else {
                *out++ = b;
                continue;
            }
            n = std::min(n, static_cast<std::size_t>(out_end - out));
            std::memset(out, v, n);
            out += n;
        }
    }
    // Taken before the zero fill, so only decoded bytes are charged.
    const long made = static_cast<long>(out - window_buffer.data());
    if (out < target) std::memset(out, 0, static_cast<std::size_t>(target - out));
    con.spend(console::Work::unpacked_byte, made);
}

void PictureEngine::copy_window() {
    const CopySettings& c = copy_settings;
    con.spend(console::Work::copy_call);
    const int per_line = std::clamp(c.bytes_per_line, 0, line_bytes);
    const int stride = per_line + std::max(c.source_skip, 0);
    int pairs = std::max(c.line_pairs, 0);
    if (per_line == 0 || pairs == 0 || c.source_offset < 0 || c.screen_offset < 0) return;
    // Only the line pairs whose odd line ends inside graphics memory and
    // whose source ends inside window_buffer are copied.
    const int screen_room = graphics_bytes - odd_half - c.screen_offset - per_line;
    const int source_room = window_buffer_size - c.source_offset - per_line;
    if (screen_room < 0 || source_room < 0) return;
    // The last line starts 2 * pairs - 1 strides after source_offset. With offset 1 and 20-byte
    // lines, source_room is 11979, 11979 / 20 is 598, and (598 + 1) / 2 gives 299 pairs.
    pairs = std::min({pairs, screen_room / line_bytes + 1, (source_room / stride + 1) / 2});

    std::uint8_t* const screen = con.graphics_memory().data();
    const std::uint8_t* const source = window_buffer.data();
    const std::size_t length = static_cast<std::size_t>(per_line);
    std::size_t s = static_cast<std::size_t>(c.source_offset);
    std::size_t e = static_cast<std::size_t>(c.screen_offset);
    std::size_t o = e + odd_half;
    for (int p = 0; p < pairs; ++p) {
        std::memcpy(screen + e, source + s, length);
        s += static_cast<std::size_t>(stride);
        e += line_bytes;
        std::memcpy(screen + o, source + s, length);
        s += static_cast<std::size_t>(stride);
        o += line_bytes;
    }
    con.spend(console::Work::copied_byte, 2L * pairs * per_line);
}

void PictureEngine::unpack_screen() {
    std::uint8_t* const screen = con.graphics_memory().data();
    const std::uint8_t short_marker = packed_store[0];
    const std::uint8_t long_marker = packed_store[1];
    const std::uint8_t* in = packed_store.data() + 2;
    const std::uint8_t* const in_end = packed_store.data() + packed_store_size;

    // Output goes in line order; each line starts at its place in the
    // interleaved memory. A run that would pass line 199 is cut there.
    int line = 0;
    std::uint8_t* out = screen;
    std::uint8_t* line_end = screen + line_bytes;
    while (line < screen_lines && in < in_end) {
        const std::uint8_t b = *in++;
        int n;
        std::uint8_t v;
        if (b == short_marker) {
            n = in[0] + 4;
            v = in[1];
            in += 2;
        } else if (b == long_marker) {
            n = in[0] | in[1] << 8;
            v = in[2];
            in += 3;
        } else {
            *out++ = b;
            if (out == line_end) {
                out = line_start(screen, ++line);
                line_end = out + line_bytes;
            }
            continue;
        }
        while (n > 0 && line < screen_lines) {
            // Consecutive lines are not adjacent in memory: a run of 30 begun at column 70 puts 10
            // bytes here and 20 on the next line.
            const int k = std::min(n, static_cast<int>(line_end - out));
            std::memset(out, v, static_cast<std::size_t>(k));
            n -= k;
            out += k;
            if (out == line_end) {
                out = line_start(screen, ++line);
                line_end = out + line_bytes;
            }
        }
    }
    const long made = static_cast<long>(line) * line_bytes + (line_bytes - (line_end - out));
    // A stream that ends early leaves the rest of the screen black.
    if (line < screen_lines) {
        std::memset(out, 0, static_cast<std::size_t>(line_end - out));
        for (int l = line + 1; l < screen_lines; ++l) std::memset(line_start(screen, l), 0, line_bytes);
    }
    con.spend(console::Work::unpacked_byte, made);
}

void PictureEngine::load_blocks(console::DosFile* file, int first, int last, std::uint8_t* store, int store_size) {
    first = std::max(first, 0);
    last = std::min(last, store_size / block_size - 1);
    if (first > last) return;
    const std::size_t begin = static_cast<std::size_t>(first) * block_size;
    const std::size_t length = static_cast<std::size_t>(last - first + 1) * block_size;
    // File and store offsets are equal, so an offset into the file also works in the store. A null
    // file gives no bytes, and the whole range becomes 0.
    const std::size_t got = file ? file->read_at(begin, std::span<std::uint8_t>(store + begin, length)) : 0;
    if (got < length) std::memset(store + begin + got, 0, length - got);
    // A partly read block counts in full: 13 bytes cost 2 blocks.
    con.spend(console::Work::file_block, static_cast<long>((got + block_size - 1) / block_size));
}

void PictureEngine::close_file(console::DosFile& file) {
    if (!file.is_open()) return;
    file.close();
    con.spend(console::Work::file_open);
}

void PictureEngine::close_files() {
    if (strip_file) close_file(*strip_file);
    strip_file.reset();
    strip_loading = false;
}

void PictureEngine::show_screen_picture(std::string_view name) {
    console::DosFile file = con.open_file(file_name(name, ".PAK"));
    // The whole store: the file's blocks as far as they fit, zeros after them.
    load_blocks(&file, 0, packed_store_size / block_size - 1, packed_store.data(), packed_store_size);
    close_file(file);
    unpack_screen();
}

void PictureEngine::load_bank_blocks(std::string_view name, int first, int last) {
    // The bank shares packed_store with the strip, so a strip load left running would later write
    // over it.
    close_files();
    console::DosFile file = con.open_file(file_name(name, ".PAC"));
    load_blocks(&file, first, last, packed_store.data(), packed_store_size);
    close_file(file);
}

void PictureEngine::load_animation_bank(std::string_view name, int n) {
    console::DosFile file = con.open_file(file_name(name, ".PAC"));
    // n is a count: 122 loads blocks 0 to 121, and store bytes after them keep their old contents.
    load_blocks(&file, 0, std::min(n, animation_store_size / block_size) - 1, animation_store.data(),
                animation_store_size);
    close_file(file);
}

int PictureEngine::open_strip(std::string_view name, int window_height) {
    close_files();

    console::DosFile index_file = con.open_file(file_name(name, ".IDX"));
    std::array<std::uint8_t, 2 * (3 + row_index_size)> words{};
    const std::size_t got = index_file.read_at(0, words);
    con.spend(console::Work::file_block, static_cast<long>((got + block_size - 1) / block_size));
    close_file(index_file);
    const auto word = [&words](int i) { return static_cast<std::int16_t>(words[2 * i] | words[2 * i + 1] << 8); };

    row_count = std::clamp<int>(word(0), 0, row_index_size);
    // Rounds up to a multiple of 4, so 77 becomes 80; clamping first keeps the result within a
    // screen line.
    strip_width = (std::clamp<int>(word(1), 0, line_bytes) + 3) / 4 * 4;
    strip_blocks = std::clamp((word(2) + 1) / 2, 0, packed_store_size / block_size);
    for (int r = 0; r < row_index_size; ++r) row_index[r] = r < row_count ? word(3 + r) : std::int16_t{0};
    // Keeps the h + 5 lookup below at index 1999 or less.
    const int h = std::clamp(window_height, 0, row_index_size - 6);
    // Never past the last row, whatever height the window has.
    last_top_row = std::clamp(row_count - h, 0, std::max(row_count - 1, 0));

    // The first load covers the first window and five rows more.
    const int offset = row_index[h + 5];
    // Rounds to the nearest block: offset 100 gives 104 / 8 = 13, so blocks 0 to 13 are loaded. An
    // offset of 0 or less gives block 0, and a strip of 0 blocks gives -1, for which nothing is
    // loaded.
    const int first_last = std::min(offset > 0 ? (offset + block_size / 2) / block_size : 0, strip_blocks - 1);

    strip_file.emplace(con.open_file(file_name(name, ".PAC")));
    // Blocks not loaded yet read as 0 rather than as an older picture.
    std::memset(packed_store.data(), 0, packed_store_size);
    load_blocks(&*strip_file, 0, first_last, packed_store.data(), packed_store_size);
    strip_last_block = first_last;
    strip_loading = true;
    return strip_width;
}

void PictureEngine::load_more_strip() {
    if (!strip_loading) return;
    const int first = strip_last_block + 1;
    // Each call loads at most 32 blocks. After block 13 of a 60-block strip, the calls load 14 to
    // 45, then 46 to 59.
    int last = first + 31;
    // A call that ends exactly on the last block leaves loading on; the next call finds nothing to
    // read and closes the file.
    if (last > strip_blocks - 1) {
        last = strip_blocks - 1;
        strip_loading = false;
    }
    if (first <= last) {
        load_blocks(strip_file ? &*strip_file : nullptr, first, last, packed_store.data(), packed_store_size);
        strip_last_block = last;
    }
    if (!strip_loading) close_files();
}

void PictureEngine::delay_loop(long n) { con.spend(console::Work::delay_loop_step, n); }

}  // namespace pictures
