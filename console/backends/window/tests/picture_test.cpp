// The picture's place in the window and the nearest scaling into it.
#include "picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace console {
namespace {

// The unit is 640x480: 1000x600 holds it once, leaving (1000 - 640) / 2 = 180 at the left and (600
// - 480) / 2 = 60 above. Odd leftovers round down, so 481 lines put the picture at y 0. Below the
// unit the height follows the width or the reverse, as 639 * 3 / 4 gives 479, and a picture with
// no height left, as in a 1x1 window, is the empty Rect.
TEST(PictureRect, LargestWholeMultipleOf640x480CentredElse4to3) {
    struct Case {
        int w, h;
        Rect expected;
    };
    const Case cases[] = {
        {704, 528, {32, 24, 640, 480}},  // the default window: a border all round
        {640, 480, {0, 0, 640, 480}},
        {1280, 1024, {0, 32, 1280, 960}},    // letterboxed
        {1920, 1080, {320, 60, 1280, 960}},  // full screen on a wide display
        {1000, 600, {180, 60, 640, 480}},
        {2000, 481, {680, 0, 640, 480}},
        {639, 480, {0, 0, 639, 479}},  // below the unit: the largest 4:3
        {400, 100, {133, 0, 133, 100}},
        {1, 1, {}},
        {0, 500, {}},
        {-5, -5, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(picture_rect(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

// Each step of scale adds 704x528. An area of 1920x1050 has the width for scale 2 but not its 1056
// lines, so it gets 1, and 3840x2100 stops at 3 because 4 needs 2112 lines. The result never drops
// below 1, even for 300x200 where that window does not fit.
TEST(PictureRect, WindowSizeForScaleKeeps4to3AndFitsTheScreen) {
    EXPECT_EQ(window_size_for_scale(1), (Size{704, 528}));
    EXPECT_EQ(window_size_for_scale(2), (Size{1408, 1056}));
    EXPECT_EQ(window_size_for_scale(0), (Size{704, 528}));
    EXPECT_EQ(scale_for_area(1280, 1024), 1);
    EXPECT_EQ(scale_for_area(1920, 1050), 1);
    EXPECT_EQ(scale_for_area(2560, 1400), 2);
    EXPECT_EQ(scale_for_area(3840, 2100), 3);
    EXPECT_EQ(scale_for_area(300, 200), 1);
}

// A 4-byte buffer whose pixel values are the colour numbers themselves.
struct Buffer {
    int w, h;
    std::vector<std::uint32_t> px;
    // The fill 0xDEAD is no colour number, so a pixel nothing was drawn to can be told from one
    // drawn in colour 0.
    Buffer(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_ * h_), 0xDEAD) {}
    // The pitch is in bytes, hence w * 4. The target points into px, so it must not outlive the
    // buffer.
    PixelTarget target() { return {px.data(), w * 4, 4, w, h}; }
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

// With each colour mapped to its own number, a pixel read back from the buffer names the frame
// colour it came from.
PixelColours identity() {
    PixelColours c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint32_t>(i);
    return c;
}

// The colour argument is a plain function pointer, so only lambdas without captures fit. Tests
// that need a local value, such as a row number, write those pixels into the frame afterwards.
Frame pattern(int width, int (*colour)(int x, int y), int border = 0) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.border = static_cast<std::uint8_t>(border);
    f.pixels.resize(static_cast<std::size_t>(width * 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < width; ++x)
            f.pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(colour(x, y));
    return f;
}

// Lengths of the runs of equal values along a line of the picture, checking
// that the values step through 0, 1, ... 15, 0, ... (each frame pixel once, in order).
std::vector<int> runs(const Buffer& b, const Rect& r, bool along_x, int at) {
    std::vector<int> lengths;
    std::uint32_t expected = 0;
    const int n = along_x ? r.w : r.h;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t v = along_x ? b.at(r.x + i, r.y + at) : b.at(r.x + at, r.y + i);
        // The i > 0 test keeps the first pixel from being compared with one before the picture; it
        // always starts a run.
        if (i > 0 && v == b.at(along_x ? r.x + i - 1 : r.x + at, along_x ? r.y + at : r.y + i - 1)) {
            ++lengths.back();
            continue;
        }
        EXPECT_EQ(v, expected) << "run " << lengths.size();
        // The expected value steps on by itself and is not taken from v, so one skipped frame
        // pixel makes the later runs fail too.
        expected = (expected + 1) % 16;
        lengths.push_back(1);
    }
    return lengths;
}

// 480 lines for 200 rows is 2.4 each, so rows take 2 or 3 lines; at 960 it is 4.8, so 4 or 5.
// Widths divide evenly, 640 / 320 = 2, and so must be exact.
TEST(DrawPicture, EveryFramePixelShowsOnceInOrderAtA4to3Aspect) {
    struct Case {
        int frame_w;
        Size window;
        int column_width;      // every frame column this many window pixels wide
        int row_min, row_max;  // every frame row between these
    };
    const Case cases[] = {
        {320, {704, 528}, 2, 2, 3},
        {640, {704, 528}, 1, 2, 3},
        {320, {1408, 1056}, 4, 4, 5},
        {640, {1408, 1056}, 2, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame_w << " wide in " << c.window.w << "x" << c.window.h);
        Buffer b(c.window.w, c.window.h);
        const Rect pic = picture_rect(b.w, b.h);
        const Frame by_column = pattern(c.frame_w, [](int x, int) { return x % 16; });
        draw_picture(by_column, identity(), b.target(), pic, 0, 200);
        for (int y : {0, pic.h / 2, pic.h - 1}) {
            const auto lengths = runs(b, pic, true, y);
            // The count is needed besides the order that runs() checks: a picture cut off at the
            // right would still step through its values correctly.
            ASSERT_EQ(lengths.size(), static_cast<std::size_t>(c.frame_w));
            for (int len : lengths) EXPECT_EQ(len, c.column_width);
        }
        const Frame by_row = pattern(c.frame_w, [](int, int y) { return y % 16; });
        draw_picture(by_row, identity(), b.target(), pic, 0, 200);
        const auto lengths = runs(b, pic, false, pic.w / 3);
        ASSERT_EQ(lengths.size(), 200u);
        for (int len : lengths) {
            EXPECT_GE(len, c.row_min);
            EXPECT_LE(len, c.row_max);
        }
    }
}

// A 1000x600 window leaves a border on all four sides, 180 wide and 60 high. The picture is drawn
// last, so any spill past its edge would leave a 4 where a 9 belongs.
TEST(DrawPicture, BorderFillsEverythingAroundThePicture) {
    Buffer b(1000, 600);
    const Rect pic = picture_rect(b.w, b.h);
    draw_border(9, b.target(), pic);
    draw_picture(pattern(320, [](int, int) { return 4; }), identity(), b.target(), pic, 0, 200);
    for (int y = 0; y < b.h; ++y) {
        for (int x = 0; x < b.w; ++x) {
            const bool in = x >= pic.x && x < pic.x + pic.w && y >= pic.y && y < pic.y + pic.h;
            ASSERT_EQ(b.at(x, y), in ? 4u : 9u) << x << "," << y;
        }
    }
}

TEST(DrawPicture, ChangedRowsRedrawOnlyTheirBand) {
    Buffer b(704, 528);
    const Rect pic = picture_rect(b.w, b.h);
    Frame f = pattern(640, [](int, int) { return 1; });
    draw_picture(f, identity(), b.target(), pic, 0, 200);
    for (int x = 0; x < 640; ++x) f.pixels[static_cast<std::size_t>(57 * 640 + x)] = 14;
    for (int x = 0; x < 640; ++x) f.pixels[static_cast<std::size_t>(58 * 640 + x)] = 15;
    // The row range is half open: 57 to 59 means rows 57 and 58.
    const Rect band = rows_rect(pic, 200, 57, 59);
    EXPECT_EQ(band.x, pic.x);
    EXPECT_EQ(band.w, pic.w);
    EXPECT_EQ(band.y, pic.y + 137);  // 57 * 2.4 rounded up
    // Row 59 would start at 59 * 2.4 = 141.6, rounded up to 142, and 142 - 137 = 5.
    EXPECT_EQ(band.h, 5);
    draw_picture(f, identity(), b.target(), pic, 57, 59);
    for (int y = pic.y; y < pic.y + pic.h; ++y) {
        // Row 58 starts at 139.2, rounded up to 140, so row 57 has the band's first 3 lines and
        // row 58 the other 2.
        const std::uint32_t want = y < band.y ? 1 : y < band.y + 3 ? 14 : y < band.y + band.h ? 15 : 1;
        ASSERT_EQ(b.at(pic.x + 100, y), want) << y;
    }
    EXPECT_EQ(rows_rect(pic, 200, 0, 200), pic);
    // A range whose end lies before its start gives an empty band, not a negative height.
    EXPECT_EQ(rows_rect(pic, 200, 150, 10).h, 0);
}

TEST(DrawPicture, NarrowPixelFormatsAndBadInput) {
    PixelColours colours{};
    // The multiples differ in every byte, so a lost or swapped byte shows: colour 3 is 0x04080C,
    // which two bytes cut to 0x080C.
    for (std::size_t i = 0; i < 16; ++i) colours[i] = 0x10203u * static_cast<std::uint32_t>(i + 1);
    Frame f = pattern(320, [](int x, int) { return x < 160 ? 3 : 16 + 5; });  // 21: low bits 5
    for (int bpp : {2, 3, 4}) {
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(640 * 480 * bpp), 0);
        const PixelTarget t{buf.data(), 640 * bpp, bpp, 640, 480};
        draw_picture(f, colours, t, {0, 0, 640, 480}, 0, 200);
        auto value = [&](int x, int y) {
            std::uint32_t v = 0;
            // A 3-byte pixel cannot be read as one integer, so its bytes are copied into a zeroed
            // one. On a little-endian machine these are the low bytes, the ones the mask keeps.
            std::memcpy(&v, &buf[static_cast<std::size_t>((y * 640 + x) * bpp)], static_cast<std::size_t>(bpp));
            return v;
        };
        // Four bytes are a case of their own because shifting a 32-bit value by 32 is undefined.
        const std::uint32_t mask = bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1;
        EXPECT_EQ(value(0, 0), colours[3] & mask) << bpp;
        EXPECT_EQ(value(639, 479), colours[5] & mask) << bpp;
    }
    // A frame of the wrong size, a picture outside the target, no target: nothing drawn.
    Buffer b(704, 528);
    Frame bad = f;
    bad.pixels.resize(100);
    draw_picture(bad, colours, b.target(), {32, 24, 640, 480}, 0, 200);
    // The far edges, 100 + 640 = 740 and 100 + 480 = 580, lie beyond 704x528; the whole call is
    // dropped, not clipped.
    draw_picture(f, colours, b.target(), {100, 100, 640, 480}, 0, 200);
    draw_picture(f, colours, PixelTarget{}, {0, 0, 640, 480}, 0, 200);
    for (std::uint32_t v : b.px) ASSERT_EQ(v, 0xDEADu);
    EXPECT_FALSE(frame_is_valid(bad));
    Frame odd = f;
    // The pixel data still has the size for a width of 320.
    odd.width = 300;
    EXPECT_FALSE(frame_is_valid(odd));
}

// ---------------------------------------------------------------- scalings

double linear_of(std::uint32_t v) {  // the light of a grey pixel value
    const double c = (v & 255) / 255.0;
    // This is the sRGB curve. Light adds up only in linear terms: a line with 0.4 of white's light
    // is stored as about 170, not 102.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TEST(Scaling, NamesAndTheIntegerImage) {
    for (Scaling s : {Scaling::sharp, Scaling::integer, Scaling::nearest})
        EXPECT_EQ(scaling_from_name(scaling_name(s)), s);
    EXPECT_FALSE(scaling_from_name("bilinear"));
    struct Case {
        Rect picture, image;
    } cases[] = {
        {{32, 24, 640, 480}, {32, 64, 640, 400}},   // the default window: 16:10, as near as 1x2 allows
        {{0, 32, 1280, 960}, {0, 112, 1280, 800}},  // 2x4
        {{0, 0, 1920, 1440}, {0, 20, 1920, 1400}},  // 3x7 (1.37) before 2x5 (1.28) and 3x6 (1.6)
        {{0, 0, 639, 479}, {0, 0, 639, 479}},       // too small for a whole multiple: nearest
    };
    // The image is centred in the picture: 400 of 480 lines leave 80, so it starts at 24 + 40 =
    // 64.
    for (const Case& c : cases) EXPECT_EQ(image_rect(c.picture, Scaling::integer), c.image) << c.picture.w;
    EXPECT_EQ(image_rect({32, 24, 640, 480}, Scaling::sharp), (Rect{32, 24, 640, 480}));
}

// Sharp scaling gives every frame row and column the same weight: one white
// row (or column) on black puts the same light into the picture wherever it
// is, in 2.4 lines' worth at the default size, and only its two edge lines
// are mixed.
TEST(Scaling, SharpGivesEveryLineTheSameWeight) {
    struct Case {
        int frame_w;
        Rect picture;
    } cases[] = {
        {320, {0, 0, 640, 480}},
        {640, {0, 0, 640, 480}},
        {320, {0, 0, 1280, 960}},
        {640, {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame_w << " into " << c.picture.w << "x" << c.picture.h);
        Buffer b(c.picture.w, c.picture.h);
        Scaler scaler;
        scaler.set(Scaling::sharp, PixelFormat{});
        const double per_row = c.picture.h / 200.0, per_column = static_cast<double>(c.picture.w) / c.frame_w;
        // At 2.4 lines a row, the position within a line repeats every 5 rows. A step of 7 shares
        // no factor with 5, so every alignment gets its turn.
        for (int r = 0; r < 200; r += 7) {
            Frame f = pattern(c.frame_w, [](int, int) { return 0; });
            for (int x = 0; x < c.frame_w; ++x) f.pixels[static_cast<std::size_t>(r * c.frame_w + x)] = 15;
            scaler.draw(f, b.target(), c.picture, 0, 200);
            double light = 0;
            int mixed = 0;
            for (int y = 0; y < b.h; ++y) {
                const std::uint32_t v = b.at(b.w / 2, y);
                light += linear_of(v);
                if ((v & 255) != 0 && (v & 255) != 255) ++mixed;
            }
            // At 480 lines, row 7 spans 16.8 to 19.2: 0.2 of a line, two full lines and 0.2 again,
            // 2.4 in all. The tolerance leaves room for rounding to 8 bits.
            EXPECT_NEAR(light, per_row, 0.02) << "row " << r;
            EXPECT_LE(mixed, 2) << "row " << r;
        }
        Frame f = pattern(c.frame_w, [](int x, int) { return x == 101 ? 15 : 0; });
        scaler.draw(f, b.target(), c.picture, 0, 200);
        double light = 0;
        for (int x = 0; x < b.w; ++x) light += linear_of(b.at(x, b.h / 2));
        // When 640 columns go into 400, a column is worth 0.625 of a pixel and may lie wholly
        // inside one, so the sum is compared and not a count of lit pixels.
        EXPECT_NEAR(light, per_column, 0.02);
        // A plain colour stays exactly that colour, mixed or not.
        scaler.draw(pattern(c.frame_w, [](int, int) { return 6; }), b.target(), c.picture, 0, 200);
        for (int y = 0; y < b.h; y += 5) ASSERT_EQ(b.at(b.w / 3, y), 0xAA5500u) << y;
    }
}

// Redrawing the rows that changed gives the same picture as drawing all of it.
TEST(Scaling, ChangedRowsRedrawAsTheWholeWould) {
    for (Scaling scaling : {Scaling::sharp, Scaling::integer, Scaling::nearest}) {
        SCOPED_TRACE(scaling_name(scaling));
        Scaler scaler;
        scaler.set(scaling, PixelFormat{});
        const Rect image = image_rect({32, 24, 640, 480}, scaling);
        // Both buffers start with the same fill, so comparing them whole also catches a partial
        // draw that strays outside the image.
        Buffer part(704, 528), whole(704, 528);
        Frame f = pattern(320, [](int x, int y) { return (x / 3 + y / 2) % 16; });
        scaler.draw(f, part.target(), image, 0, 200);
        for (int y = 77; y < 90; ++y)
            for (int x = 0; x < 320; ++x)
                f.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>((x + 5) % 16);
        // With sharp scaling, row 77 starts at 184.8, inside a line it shares with row 76. That
        // line has to be mixed again from both rows, though only one of them changed.
        const Rect band = scaler.draw(f, part.target(), image, 77, 90);
        EXPECT_EQ(band, scaler.rows(f, image, 77, 90));
        scaler.draw(f, whole.target(), image, 0, 200);
        ASSERT_EQ(part.px, whole.px);
        // Without this limit, redrawing everything would pass as well. 13 rows need about 32 of
        // 480 lines, well under the 120 allowed.
        EXPECT_LT(band.h, image.h / 4);
    }
}

}  // namespace
}  // namespace console
