// The menu program's picture engine: the buffers that hold packed and
// unpacked picture bytes, the window and copy settings, the strip state, and
// the operations that read picture files and write graphics memory directly.
//
// Bad files never take a write outside a buffer. What they show:
// - A missing file reads as an empty one. Every load fills the whole range
//   it was asked for; what the file does not have becomes 0 (so a missing
//   bank or screen picture unpacks to black, never to an older picture).
// - A file larger than its buffer is read only as far as the buffer goes.
// - A stream that reaches the end of its store before it has made all its
//   bytes stops there; the rest of the window (or screen) is set to 0.
// - A run that would carry past the end of window_buffer or past line 199
//   is cut there. A long run of count 0 makes nothing.
// - Settings that point outside a buffer (marker or token offset outside the
//   store, a copy reaching past window_buffer or graphics memory) make the
//   operation do only the part that lies inside: nothing, or fewer line pairs.
// - A strip index is taken with its row count held to 0-2000 and its width to
//   0-80 bytes; rows it does not list have offset 0; last_top_row stays
//   within 0 and the last row, so row_index[last_top_row] is a row. Offsets out of range only reach unpack_window, which handles
//   them as above.
#pragma once

#include <console>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "slots.h"

namespace pictures {

// Zero bytes kept after each store so that a token begun at its last byte
// reads in bounds. No load ever writes them.
inline constexpr int store_slack = 4;

enum class SourceStore { packed_store, animation_store };

struct PictureWindow {
    int x = 0;       // byte column of the left edge
    int y = 0;       // screen line of the top edge
    int height = 0;  // lines
    int width = 0;   // bytes per line
};

struct UnpackSettings {
    SourceStore source = SourceStore::packed_store;
    int marker_offset = 0;
    int token_offset = 2;
    int target_count = 1;
};

struct CopySettings {
    int source_offset = 1;  // in window_buffer
    int bytes_per_line = 0;
    int source_skip = 0;  // bytes passed over after each line
    int line_pairs = 0;
    int screen_offset = 0;  // graphics memory offset of the first even line
};

struct PictureEngine {
    explicit PictureEngine(console::Console& c) : con(c) {}

    console::Console& con;

    std::array<std::uint8_t, packed_store_size + store_slack> packed_store{};
    std::array<std::uint8_t, animation_store_size + store_slack> animation_store{};
    std::array<std::uint8_t, window_buffer_size> window_buffer{};
    std::array<std::int16_t, row_index_size> row_index{};

    PictureWindow window;
    UnpackSettings unpack_settings;
    CopySettings copy_settings;

    // Strip state.
    std::optional<console::DosFile> strip_file;  // open while strip_loading
    bool strip_loading = false;
    int strip_last_block = -1;  // last block loaded so far
    int strip_blocks = 0;       // blocks of the strip file
    int row_count = 0;          // rows of the current strip (held to 0-2000)
    int strip_width = 0;        // bytes per row as shown (a multiple of 4)
    int last_top_row = 0;

    // The strip viewer's scrolling, reset by every window change.
    int scroll_step = 0;

    void set_window(int x, int y, int height, int width);
    void unpack_window();
    void copy_window();
    void unpack_screen();
    void show_screen_picture(std::string_view name);
    void load_bank_blocks(std::string_view name, int first, int last);
    void load_animation_bank(std::string_view name, int n);
    int open_strip(std::string_view name, int window_height);
    void load_more_strip();
    void delay_loop(long n);
    void close_files();

    // Reads blocks first to last of file into store at offset 8 x first,
    // as far as store_size goes; what the file lacks becomes 0.
    void load_blocks(console::DosFile* file, int first, int last, std::uint8_t* store, int store_size);
    void close_file(console::DosFile& file);
    bool strip_file_open() const { return strip_file && strip_file->is_open(); }
};

}  // namespace pictures
