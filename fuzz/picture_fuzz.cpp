// Fuzz entry for the picture engine: arbitrary bytes as window and screen
// streams, bank and animation files, and strip index and picture files,
// with arbitrary settings. Every write must stay in its buffer (the
// sanitizers watch), and the engine's unpack loops must agree with the
// picture tool's checking reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "picture_code.h"
#include "picture_engine.h"
#include "quiet_console.h"

namespace {

using pictures::PictureEngine;

// Reading past the end gives zero instead of failing, so a short input still fills in its
// settings. The pointer is borrowed from the caller, whose buffer must outlive the reader.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    int word() { return byte() | byte() << 8; }
    // The cast carries the sign over: 0xFFFE reads as -2, which is how negative offsets and block
    // counts reach the engine.
    int signed_word() { return static_cast<std::int16_t>(word()); }
    // Asking for more than is left gives what is left, possibly nothing. The span points into the
    // input and copies no bytes.
    std::span<const std::uint8_t> take(std::size_t k) {
        k = std::min(k, n);
        std::span<const std::uint8_t> s(p, k);
        p += k;
        n -= k;
        return s;
    }
    std::span<const std::uint8_t> rest() { return take(n); }
};

// Members are built in declaration order, and e is made from qc.con, so qc has to stay first.
struct State {
    pictures::testing::QuietConsole qc;
    std::unique_ptr<PictureEngine> e = std::make_unique<PictureEngine>(qc.con);
};

// Built on the first call and kept for the whole process, so whatever the engine holds between
// calls carries over from one input to the next.
State& state() {
    static State s;
    return s;
}

void check(bool ok) {
    if (!ok) std::abort();
}

// The engine's window against the checking reader, when the stream starts
// right after its marker word.
void compare_window(PictureEngine& e) {
    const pictures::UnpackSettings& u = e.unpack_settings;
    // The reference reader is given just the marker's offset, so the two can be compared only
    // where the tokens follow the two-byte marker: marker 300 needs token 302.
    if (u.token_offset != u.marker_offset + 2) return;
    const bool animation = u.source == pictures::SourceStore::animation_store;
    const std::span<const std::uint8_t> store(animation ? e.animation_store.data() : e.packed_store.data(),
                                              animation ? pictures::animation_store_size : pictures::packed_store_size);
    // The target count may be negative or larger than the window buffer; the clamp keeps the
    // comparison inside it.
    const long count = std::clamp(u.target_count, 0, pictures::window_buffer_size);
    const pictures::Unpacked ref = pictures::unpack(store, u.marker_offset, count);
    check(count == 0 || std::memcmp(ref.bytes.data(), e.window_buffer.data(), static_cast<std::size_t>(count)) == 0);
}

void compare_screen(PictureEngine& e, console::Console& con) {
    // The reference starts from the bytes in packed_store at offset 0, not from the file, and
    // covers 200 lines of 80 bytes.
    const pictures::Unpacked ref =
        pictures::unpack(std::span<const std::uint8_t>(e.packed_store.data(), pictures::packed_store_size), 0, 16000);
    const std::uint8_t* screen = con.graphics_memory().data();
    for (int line = 0; line < 200; ++line) {
        check(std::memcmp(ref.bytes.data() + line * 80, screen + (line & 1) * 8192 + (line / 2) * 80, 80) == 0);
    }
}

void copy_with(PictureEngine& e, Reader& r) {
    e.copy_settings = {r.signed_word(), r.byte() % 100, r.byte(), r.byte(), r.signed_word()};
    e.copy_window();
}

// An offset outside the store writes nothing, and a stream that would run over the end is cut: ten
// bytes before the end, at most ten are copied.
void place(std::span<std::uint8_t> store, int at, std::span<const std::uint8_t> bytes, int store_size) {
    if (at < 0 || at >= store_size) return;
    const std::size_t k = std::min(bytes.size(), static_cast<std::size_t>(store_size - at));
    std::memcpy(store.data() + at, bytes.data(), k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    State& s = state();
    PictureEngine& e = *s.e;
    Reader r{data, size};
    // The first byte picks the mode, so 7 gives case 2. The replay's seeds are laid out to match
    // the reads below; changing their order or number changes what those seeds mean.
    switch (r.byte() % 5) {
        case 0: {  // a window stream placed straight into a store
            const bool animation = r.byte() & 1;
            const int store_size = animation ? pictures::animation_store_size : pictures::packed_store_size;
            // An odd flag byte allows an offset outside the store, an even one keeps it inside.
            // The token's flag likewise chooses between a free offset and the one compare_window
            // can check.
            const int marker = r.byte() & 1 ? r.signed_word() : r.word() % store_size;
            const int token = r.byte() & 1 ? r.signed_word() : marker + 2;
            const int target = r.word() & 0x7FFF;
            // Drawn ahead of the stream, which may use up the rest of the input.
            const int copy_first = r.byte();
            const std::span<const std::uint8_t> stream = r.take(static_cast<std::size_t>(store_size));
            if (animation) {
                place(e.animation_store, marker, stream, store_size);
            } else {
                place(e.packed_store, marker, stream, store_size);
            }
            e.unpack_settings = {
                animation ? pictures::SourceStore::animation_store : pictures::SourceStore::packed_store, marker, token,
                target};
            e.unpack_window();
            compare_window(e);
            if (copy_first & 1) {
                e.set_window(r.byte() % 80, r.byte() % 200, r.byte(), r.byte() % 81);
                e.copy_window();
            }
            copy_with(e, r);
            break;
        }
        case 1: {  // a full-screen picture file
            s.qc.write("fz.PAK", r.rest());
            e.show_screen_picture("FZ");
            compare_screen(e, s.qc.con);
            break;
        }
        case 2: {  // a bank file and one of its pictures
            // Drawn as they come, so the range may be negative or run backwards.
            const int first = r.signed_word(), last = r.signed_word();
            const int marker = r.word() % pictures::packed_store_size;
            const int height = r.byte(), width = r.byte() % 81;
            s.qc.write("fz.PAC", r.rest());
            e.load_bank_blocks("fz", first, last);
            e.set_window(0, 0, height, width);
            e.unpack_settings.marker_offset = marker;
            e.unpack_settings.token_offset = marker + 2;
            e.unpack_window();
            compare_window(e);
            e.copy_window();
            break;
        }
        case 3: {  // an animation bank
            const int blocks = r.signed_word();
            const int marker = r.word() % pictures::animation_store_size;
            const int height = r.byte(), width = r.byte() % 81;
            s.qc.write("fz.PAC", r.rest());
            e.load_animation_bank("fz", blocks);
            e.set_window(r.byte() % 80, r.byte() % 200, height, width);
            // A window of 30 by 16 asks for 481 bytes, the length the replay's seed packs.
            e.unpack_settings = {pictures::SourceStore::animation_store, marker, marker + 2, height * width + 1};
            e.unpack_window();
            compare_window(e);
            e.copy_window();
            break;
        }
        case 4: {  // a strip: index and picture files, then the viewer's work
            // Two fixed heights or a free one, using one, two or four bytes. The seed's 0 and 10
            // give 120, and its 25 becomes x.
            const int window_height = r.byte() & 1 ? 76 : r.byte() < 128 ? 120 : r.signed_word();
            const int x = r.byte() % 80;
            const std::size_t index_length = static_cast<std::size_t>(r.word() % 4100);
            s.qc.write("fz.IDX", r.take(index_length));
            s.qc.write("fz.PAC", r.rest());
            const int width = e.open_strip("fz", window_height);
            check(width >= 0 && width <= 80 && width % 4 == 0);
            // This value caps top, which indexes row_index below, so it must be a valid index even
            // for a damaged index file.
            check(e.last_top_row >= 0 && e.last_top_row < pictures::row_index_size);
            e.set_window(x, 30, window_height, width);
            int top = 0;
            // Passes of the viewer until the strip is loaded, scrolling fast;
            // the first window and the last are checked against the reader.
            for (int pass = 0; pass < 130 && (e.strip_loading || pass < 2); ++pass) {
                // Row offsets count from behind the marker word, so offset 0 gives token 2.
                e.unpack_settings.token_offset = 2 + e.row_index[static_cast<std::size_t>(top)];
                e.unpack_window();
                if (pass == 0 || !e.strip_loading) compare_window(e);
                e.copy_window();
                // Loading comes after the drawing, so the first pass works with only what
                // open_strip brought in.
                if (e.strip_loading) e.load_more_strip();
                // With a last_top_row of 20 the passes start at rows 0, 13, 20 and 20 again.
                top = std::min(top + 13, e.last_top_row);
            }
            // The pass limit may end the loop early; a strip still loading must then have its file
            // open.
            check(!e.strip_loading || e.strip_file_open());
            break;
        }
    }
    return 0;
}
