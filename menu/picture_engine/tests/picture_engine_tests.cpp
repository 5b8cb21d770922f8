/*
 * Drives the picture engine end to end: packed bytes go into a store, are unpacked into the window
 * buffer or straight into graphics memory, and the result is compared byte by byte. Most tests
 * first fill the destination with a known value, so a byte that should have stayed alone shows up
 * as clearly as a wrong one. Settings are carried in the engine between calls: set_window fills
 * both the unpack and the copy settings, and a test changes single fields after that call. File
 * tests write small banks, screens and strips to the quiet console's folder and load them by name.
 */
#include "picture_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "picture_code.h"
#include "quiet_console.h"

namespace pictures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fill value for destinations before a call. A byte that still holds it was not written, so
// expected pixel data near a checked edge must not contain 0xEE.
constexpr std::uint8_t untouched = 0xEE;

// qc must stay declared before e, because members are built in declaration order and the engine is
// constructed from qc.con.
class Engine : public ::testing::Test {
protected:
    testing::QuietConsole qc;
    PictureEngine e{qc.con};

    // Graphics memory is two halves of 8192 bytes, even lines in the first and odd lines in the
    // second. Each half uses 100 * 80 = 8000 bytes and leaves 192 over.
    std::span<std::uint8_t, 16384> screen() { return qc.con.graphics_memory(); }

    // Fills the loadable part of packed_store; the slack after it stays 0.
    void fill_packed(std::uint8_t v) { std::fill_n(e.packed_store.begin(), packed_store_size, v); }

    // Does no range check: at + bytes.size() must stay within the store, so callers with odd
    // offsets clamp them first.
    void put_packed(const Bytes& bytes, int at = 0) {
        std::copy(bytes.begin(), bytes.end(), e.packed_store.begin() + at);
    }

    // Index file bytes: the three words, then the row offsets.
    static Bytes index_file(int rows, int width, int size_units, const std::vector<int>& offsets) {
        // The row count in the header is independent of offsets.size(), which lets a test describe
        // more rows than the file holds.
        Bytes b;
        // Words are stored low byte first and cut to 16 bits: 300 becomes 2C 01, and -5 becomes FB
        // FF.
        const auto word = [&b](int w) {
            b.push_back(static_cast<std::uint8_t>(w & 0xFF));
            b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
        };
        word(rows);
        word(width);
        word(size_units);
        for (const int o : offsets) word(o);
        return b;
    }
};

int line_offset(int line) { return (line & 1) * 8192 + (line / 2) * 80; }

// ---------------------------------------------------------------- the code

TEST_F(Engine, UnpackWindowFollowsTheRunLengthRules) {
    // written is the complete expected output, which can be longer than target_count when the last
    // run carries past it.
    struct Case {
        const char* what;
        Bytes picture;  // marker word and tokens
        int target_count;
        Bytes written;  // window_buffer from offset 0
    };
    const Bytes run4(4, 9), run259(259, 9);
    Bytes run20(20, 3);
    // The first marker byte starts a short run (marker, n, value: n + 4 copies), the second a long
    // run (marker, count low, count high, value). Other bytes are literals. With equal markers, F0
    // 01 F0 gives five copies of F0, and the literal 5 makes six bytes.
    const Case cases[] = {
        {"short run n = 0 stands for 4", {0xF0, 0xF1, 0xF0, 0, 9}, 4, run4},
        {"short run n = 255 stands for 259", {0xF0, 0xF1, 0xF0, 255, 9}, 259, run259},
        {"long run of count 1 writes a marker byte", {0xF0, 0xF1, 0xF1, 1, 0, 0xF0, 7}, 2, {0xF0, 7}},
        {"equal markers: that byte starts a short run",
         {0xF0, 0xF0, 0xF0, 1, 0xF0, 5},
         6,
         {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 5}},
        {"the last run carries past target_count", {0xF0, 0xF1, 0xF0, 16, 3}, 10, run20},
        {"a long run of count 0 makes nothing", {0xF0, 0xF1, 0xF1, 0, 0, 8, 6, 6}, 2, {6, 6}},
        {"literals only", {0xF0, 0xF1, 1, 2, 3}, 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.window_buffer.fill(untouched);
        fill_packed(0);
        // Placing the picture at 100 instead of 0 shows that both offsets in the settings are
        // honoured; the tokens begin at 102, after the two marker bytes.
        put_packed(c.picture, 100);
        e.unpack_settings = {SourceStore::packed_store, 100, 102, c.target_count};
        e.unpack_window();
        EXPECT_TRUE(std::equal(c.written.begin(), c.written.end(), e.window_buffer.begin()));
        // The first byte after the expected output must be untouched. For the run of 20 with
        // target_count 10 that is offset 20, so the run is finished but no further token is
        // decoded.
        EXPECT_EQ(e.window_buffer[c.written.size()], untouched);
        // The tool's reader agrees on the first target_count bytes.
        const Unpacked u = unpack(c.picture, 0, c.target_count);
        EXPECT_TRUE(std::equal(u.bytes.begin(), u.bytes.end(), e.window_buffer.begin()));
    }
}

TEST_F(Engine, UnpackWindowReadsTheAnimationStore) {
    const Bytes picture = {0x10, 0x11, 0x10, 2, 4};  // 6 copies of 4
    std::copy(picture.begin(), picture.end(), e.animation_store.begin() + 676);
    // set_window comes before the source and offsets are changed, because it resets them to
    // packed_store, 0 and 2. Its target_count is 2 * 2 + 1 = 5, and the run of six passes it by
    // one byte.
    e.set_window(0, 115, 2, 2);
    e.unpack_settings.source = SourceStore::animation_store;
    e.unpack_settings.marker_offset = 676;
    e.unpack_settings.token_offset = 678;
    e.window_buffer.fill(untouched);
    e.unpack_window();
    EXPECT_EQ(Bytes(e.window_buffer.begin(), e.window_buffer.begin() + 7), Bytes({4, 4, 4, 4, 4, 4, untouched}));
}

// Offsets and counts from outside may point anywhere, so unpack_window has to stay within both the
// store it reads and the buffer it writes, and fill what the stream could not supply with 0.
TEST_F(Engine, MalformedWindowStreamsStayInsideTheBuffer) {
    struct Case {
        const char* what;
        Bytes picture;
        int marker_offset;
        int token_offset;
        int target_count;
        int last_nonzero;  // highest window_buffer offset holding the run value 5
    };
    // 5 is the run or literal value to look for, and last_nonzero is -1 when no token may be
    // decoded. A marker offset of 31999 fails because the second marker byte would lie at 32000,
    // past the loadable part of the store.
    const Case cases[] = {
        // Runs of 65535 would pass the end of window_buffer: cut at its end.
        {"runs past window_buffer", {0xF0, 0xF1, 0xF1, 0xFF, 0xFF, 5, 0xF1, 0xFF, 0xFF, 5}, 0, 2, 11999, 11999},
        {"target_count over the buffer", {0xF0, 0xF1, 0xF1, 0xFF, 0xFF, 5}, 0, 2, 32767, 11999},
        // The stream reaches the end of the store: the rest becomes 0.
        {"stream ends at the store end", {0xF0, 0xF1, 5, 5}, 31996, 31998, 100, 1},
        {"token offset past the store", {0xF0, 0xF1, 5}, 0, 32000, 50, -1},
        {"negative token offset", {0xF0, 0xF1, 5}, 0, -2, 50, -1},
        {"marker word past the store", {0xF0, 0xF1, 5}, 31999, 2, 50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_packed(0xF0);  // short runs of 0xF0 everywhere else
        // The clamp concerns just the test's own copy: marker offset 31999 is out of range on
        // purpose, and a picture of up to four bytes still fits at 31996. The engine gets the
        // unclamped offset below.
        put_packed(c.picture, std::clamp(c.marker_offset, 0, 31996));
        e.window_buffer.fill(untouched);
        e.unpack_settings = {SourceStore::packed_store, c.marker_offset, c.token_offset, c.target_count};
        e.unpack_window();
        int last = -1;
        for (int i = 0; i < window_buffer_size; ++i)
            if (e.window_buffer[i] == 5) last = i;
        EXPECT_EQ(last, c.last_nonzero);
        // The zero tail exists only if the fives ended before the target, and it can be indexed
        // only if the target lies within the buffer. With two literals and target 100, offsets 2
        // to 99 are 0 and offset 100 is untouched.
        if (c.last_nonzero < c.target_count - 1 && c.target_count <= window_buffer_size) {
            EXPECT_EQ(e.window_buffer[c.target_count - 1], 0);  // filled with 0 up to target_count
            EXPECT_EQ(e.window_buffer[c.target_count], untouched);
        }
    }
}

TEST_F(Engine, UnpackScreenWritesLineOrderIntoInterleavedMemory) {
    // 80 literals for line 0, then one more byte: it starts line 1, at offset 8192.
    Bytes picture = {0xF0, 0xF1};
    // The values 1 to 80 avoid both marker bytes, so each one is a literal and the column can be
    // read off the screen.
    for (int i = 0; i < 80; ++i) picture.push_back(static_cast<std::uint8_t>(i + 1));
    picture.push_back(0x55);
    std::fill(screen().begin(), screen().end(), untouched);
    fill_packed(0);
    put_packed(picture);
    e.unpack_screen();
    EXPECT_EQ(screen()[0], 1);
    EXPECT_EQ(screen()[79], 80);
    EXPECT_EQ(screen()[80], 0);  // line 2: the stream ended (zeros are literals here)
    EXPECT_EQ(screen()[8192], 0x55);

    // A whole picture from the packer, runs crossing line ends.
    std::mt19937 rng(7);
    // Lines are in top to bottom order here, 200 * 80 bytes without a leading byte. Runs are 1 to
    // 150 bytes long, so many cross a line end, where the output has to jump to the other half of
    // memory. The fixed seed makes a failure repeatable.
    Bytes lines(16000);
    for (std::size_t i = 0; i < lines.size();) {
        const auto v = static_cast<std::uint8_t>(rng() % 6 == 0 ? rng() : 0x00);
        for (int k = static_cast<int>(rng() % 150); k >= 0 && i < lines.size(); --k) lines[i++] = v;
    }
    const Packed packed = pack(lines);
    fill_packed(0);
    put_packed(packed.bytes);
    std::fill(screen().begin(), screen().end(), untouched);
    e.unpack_screen();
    for (int line = 0; line < 200; ++line)
        ASSERT_TRUE(
            std::equal(lines.begin() + line * 80, lines.begin() + line * 80 + 80, screen().begin() + line_offset(line)))
            << "line " << line;
    // The 192 bytes after each half are not written.
    EXPECT_EQ(screen()[8000], untouched);
    EXPECT_EQ(screen()[16383], untouched);
}

TEST_F(Engine, UnpackScreenStopsAtLine199AndFillsAnEarlyEnd) {
    struct Case {
        const char* what;
        Bytes picture;
        std::uint8_t line_199_end;
    };
    // The first picture asks for 65535 bytes where 16000 fit. In the second, the long marker is
    // 0x00 and the store is all zeros, so each four-byte token yields no output. Only reaching the
    // end of the store stops the decoding, and the screen is then filled with 0.
    const Case cases[] = {
        {"runs past line 199 are cut", {0xF0, 0xF1, 0xF1, 0xFF, 0xFF, 9, 0xF1, 0xFF, 0xFF, 9}, 9},
        {"a stream of count-0 long runs ends at the store end", {0xF0, 0x00}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Store bytes after the picture: 0xF1 0xF1 ... are long runs of 0xF1F1 copies of 0xF1.
        fill_packed(c.picture.size() == 2 ? 0 : 0xF1);
        put_packed(c.picture);
        std::fill(screen().begin(), screen().end(), untouched);
        e.unpack_screen();
        EXPECT_EQ(screen()[line_offset(199) + 79], c.line_199_end);
        EXPECT_EQ(screen()[8000], untouched);
        EXPECT_EQ(screen()[8192 + 8000], untouched);
    }
}

// ---------------------------------------------------------------- windows

TEST_F(Engine, SetWindowResetsBothSettingsAndStopsScrolling) {
    // Both fields get values that differ from the defaults first; otherwise the checks below could
    // pass without any reset.
    e.scroll_step = 1;
    e.unpack_settings.source = SourceStore::animation_store;
    e.set_window(60, 89, 48, 16);
    EXPECT_EQ(e.scroll_step, 0);
    EXPECT_EQ(e.unpack_settings.source, SourceStore::packed_store);
    EXPECT_EQ(e.unpack_settings.marker_offset, 0);
    EXPECT_EQ(e.unpack_settings.token_offset, 2);
    // The extra 1 is the byte that precedes the pixel rows in an unpacked window picture: 48 * 16
    // + 1 = 769. Copying therefore starts at source_offset 1.
    EXPECT_EQ(e.unpack_settings.target_count, 48 * 16 + 1);
    EXPECT_EQ(e.copy_settings.source_offset, 1);
    EXPECT_EQ(e.copy_settings.bytes_per_line, 16);
    EXPECT_EQ(e.copy_settings.source_skip, 0);
    // Lines are copied in pairs, one to each half of graphics memory, so 48 lines are 24 pairs.
    EXPECT_EQ(e.copy_settings.line_pairs, 24);
    // The offset names the even line of the first pair: 89 / 2 = 44, and 44 * 80 + 60 = 3580, the
    // same as for y = 88.
    EXPECT_EQ(e.copy_settings.screen_offset, 3580);  // odd y starts one line higher
}

TEST_F(Engine, CopyWindowDrawsRowsOrOneByteColumn) {
    // A 5-byte-wide, 4-line picture: row r, byte c = 10r + c, after the leading byte.
    e.window_buffer.fill(0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) e.window_buffer[1 + r * 5 + c] = static_cast<std::uint8_t>(10 * r + c + 1);
    std::fill(screen().begin(), screen().end(), untouched);
    e.set_window(3, 10, 4, 5);
    e.copy_window();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(screen()[line_offset(10 + r) + 3 + c], 10 * r + c + 1);
    // Byte column 8 is the first one right of the window, as 3 + 5 = 8.
    EXPECT_EQ(screen()[line_offset(10) + 8], untouched);

    // One byte column (byte 2 of every line) at byte column 40.
    std::fill(screen().begin(), screen().end(), untouched);
    // One byte copied and four skipped add up to the picture width of 5, so the source moves down
    // one row per line: offsets 3, 8, 13 and 18. Two pairs cover the four lines. The skip must
    // change along with bytes_per_line or the column would drift.
    e.copy_settings = {1 + 2, 1, 4, 2, screen_offset(40, 10)};
    e.copy_window();
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(screen()[line_offset(10 + r) + 40], 10 * r + 3);
        EXPECT_EQ(screen()[line_offset(10 + r) + 41], untouched);
    }
    EXPECT_EQ(screen()[line_offset(14) + 40], untouched);
}

TEST_F(Engine, CopyWindowCopiesOnlyThePairsThatFit) {
    struct Case {
        const char* what;
        CopySettings copy;
        int pairs_copied;
    };
    // A pair is copied whole or not at all. At 80 bytes a line, 74 pairs from offset 1 end at 1 +
    // 74 * 160 = 11841, and a 75th would end at 12001, past the 12000-byte buffer. From screen
    // offset 7990 the odd lines start at 16182, 16262 and 16342; the next, 16422, is outside. From
    // 8113 the odd line would end at 16384, one byte too far.
    const Case cases[] = {
        {"source runs out of window_buffer", {1, 80, 0, 255, 0}, 74},
        {"screen runs out of graphics memory", {0, 1, 0, 255, 7990}, 3},
        {"odd line would pass the end", {0, 80, 0, 1, 8113}, 0},
        {"negative screen offset", {0, 10, 0, 5, -1}, 0},
        {"negative source offset", {-1, 10, 0, 5, 0}, 0},
        {"no bytes per line", {0, 0, 0, 5, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.window_buffer.fill(1);
        std::fill(screen().begin(), screen().end(), 0);
        e.copy_settings = c.copy;
        e.copy_window();
        const long written = std::count(screen().begin(), screen().end(), 1);
        // Each pair writes two lines of bytes_per_line bytes. Counting the ones over all of
        // graphics memory also catches bytes written to a wrong place.
        EXPECT_EQ(written, 2L * c.pairs_copied * std::max(c.copy.bytes_per_line, 0));
    }
}

// ---------------------------------------------------------------- files

TEST_F(Engine, ShowScreenPictureFindsTheFileWhateverItsCase) {
    Bytes lines(16000);
    for (int i = 0; i < 16000; ++i) lines[i] = static_cast<std::uint8_t>((i / 80) * 3 + (i % 80 < 40));
    qc.write("Menu.pak", pack(lines).bytes);
    e.show_screen_picture("menu");
    for (const int line : {0, 1, 77, 199}) {
        EXPECT_EQ(screen()[line_offset(line)], static_cast<std::uint8_t>(line * 3 + 1));
        EXPECT_EQ(screen()[line_offset(line) + 79], static_cast<std::uint8_t>(line * 3));
    }
}

TEST_F(Engine, ScreenPicturesThatAreMissingShortOrTooLargeStayInMemory) {
    struct Case {
        const char* what;
        Bytes file;  // empty: no file
        std::uint8_t first_byte;
        std::uint8_t last_byte;
    };
    Bytes too_large(40000, 0x33);  // literals all the way: only 32000 bytes are read
    too_large[0] = 0xF0;
    too_large[1] = 0xF1;
    // The short file holds one long run of 0x0010 = 16 bytes of 0x77. The rest of the screen has
    // to come out as 0.
    const Case cases[] = {
        {"missing: black", {}, 0, 0},
        {"cut short: black after it", {0xF0, 0xF1, 0xF1, 0x10, 0x00, 0x77}, 0x77, 0},
        {"larger than packed_store", too_large, 0x33, 0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed on each pass so that a file from the case before cannot be picked up.
        qc.remove("menu.PAK");
        if (!c.file.empty()) qc.write("menu.PAK", c.file);
        // Stale bytes stand in for an earlier picture. If loading did not clear what the file does
        // not cover, 0x99 would be drawn as literals after the short picture.
        fill_packed(0x99);
        std::fill(screen().begin(), screen().end(), untouched);
        e.show_screen_picture("menu");
        EXPECT_EQ(screen()[0], c.first_byte);
        EXPECT_EQ(screen()[line_offset(199) + 79], c.last_byte);
        EXPECT_EQ(e.packed_store[packed_store_size], 0);  // the slack is never loaded
    }
}

TEST_F(Engine, BankPictureFromFileToScreen) {
    // Picture 6 of the title bank: 48 lines of 16 bytes, drawn at byte column 60, line 88.
    const Bank& main = *find_bank("main");
    const BankPicture& p = *find_picture(main, 6);
    Bytes pixels(static_cast<std::size_t>(unpacked_bytes(p)));
    for (std::size_t i = 1; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(((i - 1) / 16) % 7 * 40);
    // The byte before the pixels repeats the first pixel, so it can join the first run. It is
    // never drawn, because copying starts at offset 1.
    pixels[0] = pixels[1];
    Bytes bank(static_cast<std::size_t>(bank_bytes(main)), 0);
    const Packed packed = pack(pixels);
    std::copy(packed.bytes.begin(), packed.bytes.end(), bank.begin() + p.offset);
    qc.write("MAIN.PAC", bank);

    // Loading from block 0 makes offsets in the store equal to offsets in the bank file, so
    // p.offset can be used directly below.
    e.load_bank_blocks("main", 0, main.blocks - 1);
    e.set_window(p.x, p.y, p.height, p.width);
    // The offsets are set after set_window, which would otherwise put them back to 0 and 2. Tokens
    // start two bytes after the picture's marker word.
    e.unpack_settings.marker_offset = p.offset;
    e.unpack_settings.token_offset = p.offset + 2;
    e.unpack_window();
    std::fill(screen().begin(), screen().end(), untouched);
    e.copy_window();
    for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c)
            ASSERT_EQ(screen()[line_offset(p.y + r) + p.x + c], pixels[1 + r * 16 + c]) << r << "," << c;
    EXPECT_EQ(screen()[line_offset(p.y) + p.x - 1], untouched);
    EXPECT_EQ(screen()[line_offset(p.y + p.height) + p.x], untouched);
}

TEST_F(Engine, BankLoadsFillTheirRangeAndNoMore) {
    Bytes file(30);
    for (int i = 0; i < 30; ++i) file[i] = static_cast<std::uint8_t>(i + 1);
    qc.write("junklod.PAC", file);
    qc.write("swallow.pac", Bytes(5000, 0x42));
    struct Case {
        const char* what;
        int first, last;
        int from, to;  // range of packed_store expected to change
    };
    // Blocks are 8 bytes and last is inclusive: blocks 1 to 2 cover offsets 8 to 23. Blocks 2 to 5
    // cover 16 to 47, but the file ends at 30, so 30 to 47 become 0. Block 3990 starts at 31920,
    // and the range is cut at 32000.
    const Case cases[] = {
        {"blocks 1-2 at offset 8", 1, 2, 8, 24},
        {"past the end of the file: zeros", 2, 5, 16, 48},
        {"past packed_store: cut at its end", 3990, 4100, 31920, 32000},
        {"first after last: nothing", 3, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_packed(untouched);
        e.load_bank_blocks("junklod", c.first, c.last);
        for (int i = 0; i < packed_store_size + store_slack; ++i) {
            // Inside the range a byte is the file's or 0 past its end; outside it keeps the fill
            // value, except for the slack, which was never filled and must still be 0.
            const std::uint8_t want = i >= c.from && i < c.to  ? (i < 30 ? file[i] : 0)
                                      : i >= packed_store_size ? 0
                                                               : untouched;
            ASSERT_EQ(e.packed_store[i], want) << "offset " << i;
        }
    }
    // 600 blocks would be 4800 bytes, and the file has them, so the file's length is not what
    // stops the load. The slack byte after the store must stay 0.
    e.load_animation_bank("swallow", 600);  // at most 500 blocks
    EXPECT_EQ(e.animation_store[animation_store_size - 1], 0x42);
    EXPECT_EQ(e.animation_store[animation_store_size], 0);
    // A missing file clears just the requested range: two blocks are offsets 0 to 15, and offset
    // 16 keeps the byte of the previous load.
    e.load_animation_bank("nosuch", 2);  // missing: zeros
    EXPECT_EQ(e.animation_store[0], 0);
    EXPECT_EQ(e.animation_store[16], 0x42);
}

// ---------------------------------------------------------------- strips

TEST_F(Engine, OpenStripReadsTheIndex) {
    struct Case {
        const char* what;
        int rows, width, window;
        int shown_width, last_top_row;
    };
    // The shown width is the index width rounded up to a multiple of 4. The last top row is the
    // row count less the window height, as in 300 - 76 = 224.
    const Case cases[] = {
        {"width 78 is shown 80 wide", 200, 78, 76, 80, 124},
        {"300 rows in a 76-line window", 300, 80, 76, 80, 224},
        {"width 52 stays", 126, 52, 120, 52, 6},
        {"width 1 is shown 4 wide", 126, 1, 120, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qc.write("strip.IDX", index_file(c.rows, c.width, 8, std::vector<int>(static_cast<std::size_t>(c.rows), 0)));
        qc.write("strip.PAC", Bytes(32, 0));
        EXPECT_EQ(e.open_strip("strip", c.window), c.shown_width);
        EXPECT_EQ(e.strip_width, c.shown_width);
        EXPECT_EQ(e.last_top_row, c.last_top_row);
        EXPECT_EQ(e.row_count, c.rows);
        EXPECT_TRUE(e.strip_loading);
        EXPECT_TRUE(e.strip_file_open());
    }
}

TEST_F(Engine, LoadMoreStripLoads32BlocksAPassThenClosesTheFile) {
    // 100 blocks (size_units 199 or 200); row h + 5 starts at offset 320: first load 0-40.
    constexpr int h = 76;
    std::vector<int> offsets(300, 0);
    // The first load has to cover the first window and five more rows, so it runs to the block in
    // which row h + 5 starts: 320 / 8 = 40.
    offsets[h + 5] = 320;
    Bytes pac(800);
    // Block numbers plus one are 1 to 100, so a loaded byte is never 0 and cannot be confused with
    // a cleared one.
    for (int i = 0; i < 800; ++i) pac[i] = static_cast<std::uint8_t>(i / 8 + 1);  // block number + 1
    qc.write("FOOLMENU.IDX", index_file(300, 80, 199, offsets));
    qc.write("foolmenu.pac", pac);
    e.open_strip("FOOLMENU", h);
    // Sizes count units of 4 bytes, two to a block. An odd 199 rounds up to 100 blocks.
    EXPECT_EQ(e.strip_blocks, 100);
    EXPECT_EQ(e.strip_last_block, 40);
    EXPECT_EQ(e.packed_store[40 * 8 + 7], 41);
    EXPECT_EQ(e.packed_store[41 * 8], 0);

    e.load_more_strip();
    EXPECT_EQ(e.strip_last_block, 72);
    EXPECT_EQ(e.packed_store[41 * 8], 42);
    EXPECT_EQ(e.packed_store[72 * 8 + 7], 73);
    EXPECT_EQ(e.packed_store[73 * 8], 0);
    EXPECT_TRUE(e.strip_loading);
    EXPECT_TRUE(e.strip_file_open());

    e.load_more_strip();
    // Another 32 blocks would end at 104, so the pass is cut at the last block, 99, and the file
    // closes in the same call.
    EXPECT_EQ(e.strip_last_block, 99);
    EXPECT_EQ(e.packed_store[99 * 8 + 7], 100);
    EXPECT_FALSE(e.strip_loading);
    EXPECT_FALSE(e.strip_file_open());

    // Later calls change nothing; a bank load closes a strip that is still loading.
    e.load_more_strip();
    EXPECT_EQ(e.strip_last_block, 99);
    e.open_strip("FOOLMENU", h);
    e.load_bank_blocks("FOOLMENU", 0, 0);
    EXPECT_FALSE(e.strip_loading);
    EXPECT_FALSE(e.strip_file_open());
}

// A strip of `rows` rows of `width` bytes: row r, byte c = f(r, c).
struct StripFiles {
    Bytes rows_bytes;
    Bytes idx, pac;
};
// width is the real row length in the packed data and width_word is what the index claims, so a
// test can claim 50 for rows of 52 and depend on the rounding.
StripFiles make_strip(int rows, int width, int width_word) {
    StripFiles s;
    std::mt19937 rng(static_cast<unsigned>(rows * 131 + width));
    Bytes stream(static_cast<std::size_t>(1 + rows * width));
    for (int r = 0; r < rows; ++r) {
        // The value usually stays the same for nine rows, giving runs across row ends, while 0xFF
        // at every third place in the right half breaks them up. Rows thus start in the middle of
        // what would otherwise be one run.
        const auto v = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : (r / 9) * 0x55);
        for (int c = 0; c < width; ++c)
            stream[1 + r * width + c] = static_cast<std::uint8_t>(c < width / 2 ? v : (c + r) % 3 == 0 ? 0xFF : v);
    }
    stream[0] = stream[1];
    std::vector<long> starts;
    // Stream byte r * width is the one just before row r, since the stream has one leading byte.
    // Unpacking from there yields a leading byte and then whole rows, the layout copy_window
    // expects.
    for (int r = 0; r < rows; ++r) starts.push_back(static_cast<long>(r) * width);
    const Packed p = pack(stream, starts);
    s.rows_bytes = stream;
    s.pac = p.bytes;
    // The size word counts 4-byte units, rounded up: 401 bytes give 101.
    const long units = (static_cast<long>(p.bytes.size()) + 3) / 4;
    s.idx = {};
    const auto word = [&s](long w) {
        s.idx.push_back(static_cast<std::uint8_t>(w & 0xFF));
        s.idx.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    };
    word(rows);
    word(width_word);
    word(units);
    for (const long o : p.start_offsets) word(o);
    return s;
}

TEST_F(Engine, StripRowsUnpackFromTheirOffsetsWhileLoading) {
    constexpr int h = 120, rows = 400, width = 52;
    const StripFiles s = make_strip(rows, width, 50);  // shown 52 wide
    qc.write("ranndumb.idx", s.idx);
    qc.write("ranndumb.pac", s.pac);
    ASSERT_EQ(e.open_strip("ranndumb", h), width);
    e.set_window(28, 30, h, width);
    const auto check_top_row = [&](int top) {
        // Only the token offset changes between rows; the marker word at 0 serves the whole strip.
        // Row offsets count from the first token, hence the 2.
        e.unpack_settings.token_offset = 2 + e.row_index[top];
        e.unpack_window();
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < width; ++c)
                ASSERT_EQ(e.window_buffer[1 + r * width + c], s.rows_bytes[1 + (top + r) * width + c])
                    << "top " << top << " row " << r;
    };
    check_top_row(0);  // only the first window and five rows are loaded so far
    // One load for each row scrolled is the pace under test: the window at each new top row must
    // already be complete although the file is still being read. The minimum keeps top within rows
    // - h = 280.
    for (int top = 1; e.strip_loading; ++top) {
        e.load_more_strip();
        check_top_row(std::min(top, e.last_top_row));
    }
    // Rows checked early are checked again, which shows that later loads did not disturb blocks
    // already in the store.
    for (const int top : {0, 1, 137, rows - h}) check_top_row(top);
}

TEST_F(Engine, MalformedStripIndexesKeepTheViewerInBounds) {
    struct Case {
        const char* what;
        Bytes idx;  // empty: no file
        int rows, width, last_top_row;
    };
    // Offsets alternate between below 0 and 32767, which is past the 32000-byte store, so neither
    // kind can be used as it stands.
    const auto big_offsets = [] {
        std::vector<int> o(200);
        for (int r = 0; r < 200; ++r) o[r] = r % 2 ? -30000 : 32767;
        return o;
    }();
    // Row counts are held to 0 to 2000 and widths to 0 to 80. The last top row never goes below 0:
    // ten rows in a window of 120 give 0, not -110.
    const Case cases[] = {
        {"missing index", {}, 0, 0, 0},
        {"row_count 0", index_file(0, 80, 100, {}), 0, 80, 0},
        {"negative row_count", index_file(-5, 80, 100, {0, 0}), 0, 80, 0},
        {"row_count over 2000", index_file(30000, 80, 100, {0, 8, 16}), 2000, 80, 1880},
        {"fewer rows than the window", index_file(10, 80, 100, std::vector<int>(10, 4)), 10, 80, 0},
        {"short file", index_file(300, 80, 100, {0, 4}), 300, 80, 180},
        {"negative width and size", index_file(200, -8, -50, big_offsets), 200, 0, 80},
        {"huge width and size", index_file(200, 32767, 32767, big_offsets), 200, 80, 80},
    };
    Bytes pac(40000, 0xF1);  // markers F1 F1, then short runs of 0xF1 + 4 copies
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qc.remove("idiot.IDX");
        if (!c.idx.empty()) qc.write("idiot.IDX", c.idx);
        qc.write("idiot.PAC", pac);
        const int width = e.open_strip("idiot", 120);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(e.row_count, c.rows);
        EXPECT_EQ(e.last_top_row, c.last_top_row);
        // 4000 blocks of 8 bytes are exactly the 32000 loadable bytes of packed_store.
        EXPECT_LE(e.strip_blocks, 4000);
        while (e.strip_loading) e.load_more_strip();
        // With width 80 the target is 120 * 80 + 1 = 9601 bytes, still within window_buffer. The
        // loop below checks no pixels; it exercises each reachable top row for accesses outside
        // the buffers.
        e.set_window(25, 30, 120, width);
        // What the viewer does at every row it can reach.
        for (int top = 0; top <= e.last_top_row; ++top) {
            e.unpack_settings.token_offset = 2 + e.row_index[top];
            e.unpack_window();
            e.copy_window();
        }
        EXPECT_FALSE(e.strip_file_open());
    }
}

TEST_F(Engine, DelayLoopAndFileWorkAdvanceTheVirtualClock) {
    const double start = qc.con.now_ms();
    e.delay_loop(1000);
    const double after_delay = qc.con.now_ms();
    EXPECT_GT(after_delay, start);
    // A count of 0 must add no time at all, so the two clock values are compared for exact
    // equality.
    e.delay_loop(0);
    EXPECT_EQ(qc.con.now_ms(), after_delay);
    qc.write("fakelod.PAC", Bytes(800, 1));
    e.load_bank_blocks("fakelod", 0, 99);
    EXPECT_GT(qc.con.now_ms(), after_delay);
}

}  // namespace
}  // namespace pictures
