// The built picture files against their sources: every bank picture, screen
// picture and strip row goes through the menu program's engine into graphics
// memory and must show exactly the PNG it was made from. Each file must fit
// the buffer it is loaded into and its slots, and every strip's row offsets
// must point at the tokens the viewer unpacks from.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "headless_backend.h"
#include "menu.h"
#include "picture_code.h"
#include "picture_engine.h"
#include "png_io.h"
#include "slots.h"
#include "zorpic.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path disk = DISK_DIR;
const fs::path assets = ASSETS_DIR;

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The source PNG as picture bytes (4 pixels a byte), row after row.
Bytes source(const fs::path& png, int& width_bytes, int& height) {
    const zorpic::ReadResult r = zorpic::read_indexed_png(png.string());
    EXPECT_EQ(r.error, "") << png;
    width_bytes = r.image.width / 4;
    height = r.image.height;
    return zorpic::pixels_to_bytes(r.image);
}

// A console on the disk folder, with the engine over it.
struct Disk : ::testing::Test {
    console::HeadlessBackend backend;
    console::Console con{backend, options()};
    pictures::PictureEngine engine{con};

    static console::ConsoleOptions options() {
        console::ConsoleOptions o;
        o.program_name = "pictures";
        o.directory = disk;
        return o;
    }
    void SetUp() override { con.set_screen_mode(console::GRAPHICS_MEDIUM); }

    // Line y, bytes x to x + n - 1 of graphics memory.
    Bytes shown(int x, int y, int n) {
        const auto mem = con.graphics_memory();
        const int at = (y % 2) * 8192 + (y / 2) * 80 + x;
        return Bytes(mem.begin() + at, mem.begin() + at + n);
    }
    Bytes source_row(const Bytes& src, int width_bytes, int row) {
        return Bytes(src.begin() + row * width_bytes, src.begin() + (row + 1) * width_bytes);
    }
};

TEST_F(Disk, EveryBankPictureShowsAsItsSourceAndKeepsToItsSlot) {
    for (const pictures::Bank& bank : pictures::banks) {
        const std::string file = std::string(bank.name) + ".PAC";
        const Bytes bytes = read_file(disk / file);
        ASSERT_FALSE(bytes.empty()) << file;
        // Every byte of the file is loaded, and the load fits its store.
        EXPECT_LE(static_cast<int>(bytes.size()), pictures::bank_bytes(bank)) << file;
        // The file holds the reserved byte (the menu program writes the
        // return marker there, so its value is whatever the last run left);
        // no picture reaches it, as each stream ends inside its room.
        if (bank.reserved >= 0) {
            EXPECT_GT(static_cast<int>(bytes.size()), bank.reserved) << file << ": " << bank.reserved_use;
        }
        if (bank.animation) {
            engine.load_animation_bank(bank.name, bank.blocks);
        } else {
            engine.load_bank_blocks(bank.name, 0, bank.blocks - 1);
        }
        for (const pictures::BankPicture& p : bank.pictures) {
            SCOPED_TRACE(file + " picture " + std::to_string(p.number));
            // The stream makes exactly the picture and ends inside its room.
            const pictures::Unpacked u = pictures::unpack(bytes, p.offset, pictures::unpacked_bytes(p));
            EXPECT_FALSE(u.ended_early);
            EXPECT_FALSE(u.truncated_token);
            EXPECT_EQ(u.carried, 0);
            EXPECT_LE(u.end_offset, p.offset + pictures::room(bank, p));

            int w = 0, h = 0;
            const Bytes src =
                source(assets / "banks" / std::string(bank.name) / (std::to_string(p.number) + ".png"), w, h);
            ASSERT_EQ(w, p.width);
            ASSERT_EQ(h, p.height);
            engine.set_window(p.x, p.y, p.height, p.width);
            engine.unpack_settings = {
                bank.animation ? pictures::SourceStore::animation_store : pictures::SourceStore::packed_store, p.offset,
                p.offset + 2, pictures::unpacked_bytes(p)};
            engine.unpack_window();
            engine.copy_window();
            for (int r = 0; r < p.height; ++r)
                ASSERT_EQ(shown(p.x, p.y + r, p.width), source_row(src, w, r)) << "row " << r;
        }
    }
}

TEST_F(Disk, TheMenuScreenShowsAsItsSource) {
    for (const pictures::ScreenPicture& s : pictures::screens) {
        const std::string file = std::string(s.name) + ".PAK";
        const Bytes bytes = read_file(disk / file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_LE(static_cast<int>(bytes.size()), pictures::packed_store_size);
        const pictures::Unpacked u = pictures::unpack(bytes, 0, 16000);
        EXPECT_FALSE(u.ended_early);
        EXPECT_EQ(u.carried, 0) << "the last token ends at the end of line 199";

        int w = 0, h = 0;
        const Bytes src = source(assets / "screens" / (std::string(s.name) + ".png"), w, h);
        ASSERT_EQ(w, 80);
        ASSERT_EQ(h, 200);
        engine.show_screen_picture(s.name);
        for (int y = 0; y < 200; ++y) ASSERT_EQ(shown(0, y, 80), source_row(src, w, y)) << file << " line " << y;
    }
}

// A strip's index, as the file holds it.
struct StripIndex {
    int row_count = 0;
    int width = 0;
    int size_units = 0;
    std::vector<int> row_offsets;
};

StripIndex read_index(const Bytes& b) {
    auto word = [&](std::size_t i) {
        return static_cast<int>(static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8)));
    };
    StripIndex x;
    if (b.size() < 6) return x;
    x.row_count = word(0);
    x.width = word(1);
    x.size_units = word(2);
    for (std::size_t r = 0; r < b.size() / 2 - 3; ++r) x.row_offsets.push_back(word(3 + r));
    return x;
}

TEST_F(Disk, EveryStripRowShowsAsItsSourceAndTheIndexAgreesWithTheStream) {
    for (const pictures::StripWindow& s : pictures::strips) {
        const std::string name(s.name);
        SCOPED_TRACE(name);
        const Bytes pac = read_file(disk / (name + ".PAC"));
        const StripIndex idx = read_index(read_file(disk / (name + ".IDX")));
        int w = 0, h = 0;
        const Bytes src = source(assets / "strips" / (name + ".png"), w, h);

        // The index: its length, the rows and width against the window and
        // the buffers, and the file length the viewer reads.
        ASSERT_EQ(idx.row_count, h);
        ASSERT_EQ(static_cast<int>(idx.row_offsets.size()), idx.row_count);
        EXPECT_GE(idx.row_count, s.height + 6);
        EXPECT_LE(idx.row_count, pictures::row_index_size);
        ASSERT_EQ(idx.width, w);
        EXPECT_EQ(w % 4, 0) << "shown as wide as stored";
        EXPECT_LE(s.x + w, 80);
        EXPECT_LE(1 + s.height * w, pictures::window_buffer_size);
        EXPECT_LE(static_cast<int>(pac.size()), pictures::packed_store_size);
        EXPECT_GE((idx.size_units + 1) / 2 * pictures::block_size, static_cast<int>(pac.size()))
            << "every block is read";

        // Every row offset is a token that starts at the byte before its row.
        const pictures::Unpacked u = pictures::unpack(pac, 0, 1L + static_cast<long>(h) * w);
        EXPECT_FALSE(u.ended_early);
        EXPECT_EQ(u.carried, 0);
        std::map<long, long> token_at;  // offset from byte 2 -> output position
        for (const pictures::Token& t : u.tokens) token_at[t.offset - 2] = t.position;
        for (int r = 0; r < h; ++r) {
            const auto t = token_at.find(idx.row_offsets[static_cast<std::size_t>(r)]);
            ASSERT_NE(t, token_at.end()) << "row " << r;
            ASSERT_EQ(t->second, static_cast<long>(r) * w) << "row " << r;
        }

        // The viewer's way: open, load the rest, then show every top row.
        const int width = engine.open_strip(s.name, s.height);
        while (engine.strip_loading) engine.load_more_strip();
        ASSERT_EQ(width, w);
        ASSERT_EQ(engine.last_top_row, h - s.height);
        engine.set_window(s.x, s.y, s.height, width);
        for (int top = 0; top <= engine.last_top_row; ++top) {
            engine.unpack_settings.token_offset = 2 + engine.row_index[static_cast<std::size_t>(top)];
            engine.unpack_window();
            engine.copy_window();
            for (int r = 0; r < s.height; ++r)
                ASSERT_EQ(shown(s.x, s.y + r, w), source_row(src, w, top + r)) << "top row " << top << ", row " << r;
        }
    }
}

// The joke strips are long enough for their specials: the viewer must be
// able to stop at the trigger row, and for the ranndumb strip the last row
// must lie past it, or the first swallow stage would never run.
TEST(JokeStrips, ReachTheirTriggerRows) {
    for (const Joke& joke : jokes) {
        if (joke.trigger_row < 0) continue;
        const pictures::StripWindow* s = pictures::find_strip(joke.strip);
        ASSERT_NE(s, nullptr) << joke.strip;
        const Bytes b = read_file(disk / (std::string(joke.strip) + ".IDX"));
        const int last_top_row = read_index(b).row_count - s->height;
        EXPECT_GT(last_top_row, joke.trigger_row) << joke.strip;
    }
}

}  // namespace
