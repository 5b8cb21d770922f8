// The picture tool on small fixture PNGs made here: round trips for every
// file kind, the slot table's offsets and sizes, and the refusals.
#include "zorpic.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "picture_code.h"
#include "slots.h"
#include "temp_folder.h"

namespace zorpic {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A drawing-like picture: bands of colour with strokes, `detail` 0 (flat) to 10 (noisy).
Image drawing(int width, int height, unsigned seed, int detail = 2) {
    // The generator has a fixed seed, so the same arguments give the same picture on every run.
    std::mt19937 rng(seed);
    Image im{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        // Bands are 7 rows high and step through the four colours. With seed 3, rows 0-6 get index
        // 3 and rows 7-13 get index 0.
        const auto band = static_cast<std::uint8_t>((y / 7 + seed) % 4);
        for (int x = 0; x < width; ++x) {
            std::uint8_t v = band;
            // The chance is in percent: detail 0 changes no pixel, and detail 100 replaces each
            // one with a random index, which packs badly on purpose.
            if (static_cast<int>(rng() % 100) < detail) v = static_cast<std::uint8_t>(rng() % 4);
            // Strokes are diagonals 53 pixels apart, set after the noise so that they stay
            // unbroken.
            if (detail > 0 && (x + y) % 53 == 0) v = 3;
            im.pixels[static_cast<std::size_t>(y) * width + x] = v;
        }
    }
    return im;
}

Bytes read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Zorpic : public ::testing::Test {
protected:
    test_support::TempFolder temp{"zorpic"};
    // Initialised from temp, so temp must stay declared above it.
    const fs::path dir = temp.path();
    std::ostringstream out, err;

    std::string path(const std::string& name) const { return (dir / name).string(); }

    int zorpic(std::vector<std::string> args) {
        // Both streams are emptied first, so a test sees only the text of its latest command. Copy
        // a report out before the next call if it is still needed.
        out.str("");
        err.str("");
        return run(args, out, err);
    }
    // ASSERT_EQ needs a function returning void, and a failure leaves only this helper, not the
    // test that called it. The loader below returns a value and so uses EXPECT_EQ.
    void save(const std::string& name, const Image& im) { ASSERT_EQ(write_indexed_png(path(name), im), ""); }
    Image load(const std::string& name) {
        ReadResult r = read_indexed_png(path(name));
        EXPECT_EQ(r.error, "");
        return r.image;
    }
    void expect_same(const Image& a, const Image& b) {
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        // Compared as one truth value, so a mismatch does not print tens of thousands of pixels.
        EXPECT_TRUE(a.pixels == b.pixels);
    }
    // An RGB PNG, or a palette PNG of 8-bit depth with the given indices.
    void save_other(const std::string& name, int width, int height, bool rgb, std::uint8_t index) {
        png_image im{};
        im.version = PNG_IMAGE_VERSION;
        im.width = static_cast<png_uint_32>(width);
        im.height = static_cast<png_uint_32>(height);
        // Three bytes a pixel for RGB, one for a palette index, all filled with the same value.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * (rgb ? 3 : 1), index);
        std::vector<std::uint8_t> colours(256 * 3, 0x80);
        if (rgb) {
            im.format = PNG_FORMAT_RGB;
            ASSERT_TRUE(png_image_write_to_file(&im, path(name).c_str(), 0, pixels.data(), 0, nullptr));
        } else {
            im.format = PNG_FORMAT_RGB_COLORMAP;
            // Sixteen entries make an index such as 5 valid as PNG, so a refusal comes from the
            // tool's own 0-3 rule and not from libpng.
            im.colormap_entries = 16;
            ASSERT_TRUE(png_image_write_to_file(&im, path(name).c_str(), 0, pixels.data(), 0, colours.data()));
        }
    }
};

TEST_F(Zorpic, ScreenRoundTrip) {
    const Image im = drawing(320, 200, 3, 4);
    save("menu.png", im);
    ASSERT_EQ(zorpic({"encode-screen", path("menu.png"), path("menu.PAK")}), 0) << err.str();
    // The report names the limit for a packed screen, not the unpacked size of 320 x 200 / 4 =
    // 16000 bytes.
    EXPECT_NE(out.str().find("of 32000 bytes"), std::string::npos);
    // The file is the optimal packing of the 16000 bytes in line order.
    EXPECT_EQ(read_all(dir / "menu.PAK"), pictures::pack(pixels_to_bytes(im)).bytes);
    ASSERT_EQ(zorpic({"decode-screen", path("menu.PAK"), path("back.png")}), 0) << err.str();
    expect_same(load("back.png"), im);
}

TEST_F(Zorpic, EveryBankOfTheSlotTableRoundTrips) {
    for (const pictures::Bank& bank : pictures::banks) {
        SCOPED_TRACE(std::string(bank.name));
        const fs::path folder = dir / std::string(bank.name);
        fs::create_directories(folder);
        std::vector<Image> images;
        for (const pictures::BankPicture& p : bank.pictures) {
            // Flat bands fit every slot; a little detail where the room allows.
            images.push_back(drawing(p.width * 4, p.height, static_cast<unsigned>(p.number),
                                     pictures::room(bank, p) > pictures::unpacked_bytes(p) / 2 ? 1 : 0));
            ASSERT_EQ(write_indexed_png((folder / (std::to_string(p.number) + ".png")).string(), images.back()), "");
        }
        const std::string pac = path(std::string(bank.name) + ".PAC");
        ASSERT_EQ(zorpic({"encode-bank", std::string(bank.name), folder.string(), pac}), 0) << err.str();
        // Copied now, because the decode commands below clear the stream.
        const std::string report = out.str();
        const Bytes file = read_all(pac);
        // A bank file has its full size in 8-byte blocks, however small the pictures pack.
        EXPECT_EQ(static_cast<int>(file.size()), bank.blocks * 8);
        if (bank.reserved >= 0) {
            EXPECT_EQ(file[static_cast<std::size_t>(bank.reserved)], 0);
        }
        for (const pictures::BankPicture& p : bank.pictures) {
            const std::string n = std::to_string(p.number);
            EXPECT_NE(report.find(std::string(bank.name) + " picture " + n + " ("), std::string::npos);
            // The same picture is decoded twice, once through the slot table and once from a bare
            // offset and size, so an error in either route shows up.
            ASSERT_EQ(zorpic({"decode-slot", pac, std::string(bank.name), n, path("slot.png")}), 0) << err.str();
            expect_same(load("slot.png"), images[static_cast<std::size_t>(p.number - 1)]);
            ASSERT_EQ(zorpic({"decode-picture", pac, std::to_string(p.offset), std::to_string(p.height),
                              std::to_string(p.width), path("picture.png")}),
                      0);
            expect_same(load("picture.png"), images[static_cast<std::size_t>(p.number - 1)]);
        }
    }
}

TEST_F(Zorpic, StripRoundTripsAndItsRowOffsetsObeyTheTokenRule) {
    struct Case {
        const char* strip;
        int width_px;
        int rows;
    };
    const Case cases[] = {
        {"FOOLMENU", 320, 300},
        {"idiot", 200, 126},     // 50 bytes, shown 52 wide at byte column 25
        {"ranndumb", 208, 400},  // 52 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strip);
        const Image im = drawing(c.width_px, c.rows, 11, 3);
        save("strip.png", im);
        ASSERT_EQ(zorpic({"encode-strip", c.strip, path("strip.png"), path("s.IDX"), path("s.PAC")}), 0) << err.str();
        const Bytes idx = read_all(dir / "s.IDX");
        const Bytes pac = read_all(dir / "s.PAC");
        // Index words are signed 16-bit, low byte first.
        const auto word = [&idx](std::size_t i) { return static_cast<std::int16_t>(idx[2 * i] | idx[2 * i + 1] << 8); };
        // Three header words (rows, width in bytes, packed size) come before one offset word for
        // each row.
        ASSERT_EQ(idx.size(), 2u * (3 + static_cast<std::size_t>(c.rows)));
        EXPECT_EQ(word(0), c.rows);
        EXPECT_EQ(word(1), c.width_px / 4);
        // Word 2 counts units of 4 bytes rounded up, and two units make a block of 8. For 41
        // packed bytes that is 11 units and 6 blocks, the same as (41 + 7) / 8.
        EXPECT_EQ((word(2) + 1) / 2, static_cast<long>((pac.size() + 7) / 8));
        // Unpacking from any row's offset gives the byte before the row, then the row.
        const int shown = (c.width_px / 4 + 3) / 4 * 4;
        const Bytes rows = pixels_to_bytes(im);
        for (const int r : {0, 1, c.rows / 2, c.rows - 1}) {
            // Row offsets count from the end of the 2-byte marker word, hence the 2 added here.
            // The marker is then put back in front, so the shortened stream can be unpacked as if
            // it began at this row.
            Bytes from_row(pac.begin() + 2 + word(3 + static_cast<std::size_t>(r)), pac.end());
            from_row.insert(from_row.begin(), pac.begin(), pac.begin() + 2);  // the marker word
            const pictures::Unpacked u = pictures::unpack(from_row, 0, 1 + shown);
            ASSERT_FALSE(u.ended_early);
            // Only the picture's own bytes are compared. For the 50-byte strip, the two filler
            // bytes of a shown row are left out.
            for (int b = 0; b < c.width_px / 4; ++b)
                ASSERT_EQ(u.bytes[1 + static_cast<std::size_t>(b)],
                          rows[static_cast<std::size_t>(r * (c.width_px / 4) + b)]);
        }
        ASSERT_EQ(zorpic({"decode-strip", path("s.IDX"), path("s.PAC"), path("back.png")}), 0) << err.str();
        expect_same(load("back.png"), im);
    }
}

TEST_F(Zorpic, RefusesWhatCannotBeShown) {
    save("small.png", drawing(16, 8, 1));
    // 318 pixels do not divide into whole bytes of 4 pixels.
    save("odd.png", drawing(318, 200, 1));
    save("noise.png", drawing(32, 32, 1, 100));
    // One row short: the strip it is tried on needs at least 82.
    save("short.png", drawing(320, 81, 1));
    // 224 pixels are 56 bytes. From byte column 25 they would end at 81, past the 80 bytes of a
    // screen line.
    save("wide.png", drawing(224, 200, 1));
    save_other("rgb.png", 320, 200, true, 0);
    save_other("index5.png", 320, 200, false, 5);
    // The title bank with a noisy picture 8: it would reach the return marker.
    fs::create_directories(dir / "main");
    for (const pictures::BankPicture& p : pictures::main_pictures)
        ASSERT_EQ(write_indexed_png((dir / "main" / (std::to_string(p.number) + ".png")).string(),
                                    drawing(p.width * 4, p.height, 1, p.number == 8 ? 100 : 0)),
                  "");
    fs::create_directories(dir / "empty");

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"encode-screen", path("small.png"), path("o.PAK")}, 1, "its slot needs 320 x 200"},
        {{"encode-screen", path("rgb.png"), path("o.PAK")}, 1, "not an indexed (palette) PNG"},
        {{"encode-screen", path("index5.png"), path("o.PAK")}, 1, "uses palette index 5"},
        {{"encode-screen", path("missing.png"), path("o.PAK")}, 1, "cannot open"},
        {{"encode-bank", "main", path("main"), path("o.PAC")}, 1, "would cover byte 7776, kept for the return marker"},
        {{"encode-bank", "main", path("empty"), path("o.PAC")}, 1, "1.png: cannot open"},
        {{"encode-bank", "nosuch", path("main"), path("o.PAC")}, 1, "no bank \"nosuch\""},
        {{"encode-strip", "FOOLMENU", path("odd.png"), path("o.IDX"), path("o.PAC")}, 1, "not a multiple of 4"},
        {{"encode-strip", "FOOLMENU", path("short.png"), path("o.IDX"), path("o.PAC")}, 1, "needs 82 to 2000"},
        {{"encode-strip", "idiot", path("wide.png"), path("o.IDX"), path("o.PAC")}, 1, "passes the right edge"},
        {{"encode-strip", "nosuch", path("wide.png"), path("o.IDX"), path("o.PAC")}, 1, "no strip"},
        {{"decode-picture", path("small.png"), "0", "0", "4", path("o.png")}, 1, "HEIGHT must be a number"},
        {{"encode-screen"}, 2, "usage"},
        {{}, 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Status 1 means a refused or faulty input, and 2 means a command line that matches no
        // command.
        EXPECT_EQ(zorpic(c.args), c.status);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        // A refused command must leave no output behind, not even one file of an index and data
        // pair. The cases share these output names, so a stray file would also fail the later
        // cases.
        for (const char* name : {"o.PAK", "o.PAC", "o.IDX", "o.png"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
    // The refused bank names the room of every picture.
    zorpic({"encode-bank", "main", path("main"), path("o.PAC")});
    EXPECT_NE(out.str().find("main picture 8 (drawn over picture 6, 32 x 8 at offset 7560): "), std::string::npos);
    // The room ends at the reserved byte: 7560 + 216 = 7776.
    EXPECT_NE(out.str().find(" of 216 bytes"), std::string::npos);
}

TEST_F(Zorpic, DecoderReportsFaultyFiles) {
    // 0x1B holds the pixels 0, 1, 2, 3. Only the first 4 bytes of the packed stream are written,
    // so it stops long before 16000 bytes.
    const Bytes screen = pictures::pack(Bytes(16000, 0x1B)).bytes;
    std::ofstream(path("cut.PAK"), std::ios::binary).write(reinterpret_cast<const char*>(screen.data()), 4);
    // The header says 10 rows, 4 bytes wide, 1 size unit.
    Bytes idx = {10, 0, 4, 0, 1, 0};
    for (int r = 0; r < 10; ++r) idx.insert(idx.end(), {7, 0});  // all rows at one wrong offset
    std::ofstream(path("bad.IDX"), std::ios::binary)
        .write(reinterpret_cast<const char*>(idx.data()), static_cast<std::streamsize>(idx.size()));
    // 41 bytes are the leading byte plus 10 rows of 4, so the data itself is complete and the row
    // offsets are at fault.
    const Bytes strip = pictures::pack(Bytes(41, 0)).bytes;
    std::ofstream(path("bad.PAC"), std::ios::binary)
        .write(reinterpret_cast<const char*>(strip.data()), static_cast<std::streamsize>(strip.size()));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"decode-screen", path("cut.PAK"), path("o.png")}, "the stream ends after"},
        {{"decode-strip", path("bad.IDX"), path("bad.PAC"), path("o.png")}, "row 0 offset 7 is not the token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(zorpic(c.args), 1);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_TRUE(fs::exists(dir / "o.png"));  // written all the same, for a look
        // Removed so that the next case cannot pass on this case's file.
        fs::remove(dir / "o.png");
    }
}

}  // namespace
}  // namespace zorpic
