// The PNG encoder: what it writes reads back, through libpng's own reader,
// as the pixels given; what it cannot write it says.
#include "png_encoder.h"

#include <png.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace zorblatt {
namespace {

// The PNG's pixels as 0xRRGGBB, and its header's depth and colour type.
struct Decoded {
    // Minus one marks a picture that was not read, since 0 is a real PNG colour type (grey).
    int width = 0, height = 0, bits = 0, colour_type = -1;
    std::vector<std::uint32_t> rgb;
};

// Yields a default Decoded when libpng rejects the header or the pixel data, so a bad file shows
// up in the caller's checks as size 0 and no pixels.
Decoded decode(const std::vector<std::uint8_t>& bytes) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    // Read from the raw bytes because png_image does not report the file's own depth: 8 bytes of
    // signature, 4 of length, 4 of chunk type and 8 of width and height put it at offset 24.
    d.bits = bytes.size() > 24 ? bytes[24] : 0;          // IHDR's bit depth
    d.colour_type = bytes.size() > 25 ? bytes[25] : -1;  // and colour type
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer from it: 13 x 3 pixels at 3
    // bytes each take 117 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
    for (std::size_t i = 0; i + 2 < px.size(); i += 3)
        d.rgb.push_back(std::uint32_t{px[i]} << 16 | std::uint32_t{px[i + 1]} << 8 | px[i + 2]);
    return d;
}

TEST(PngEncoder, PalettePicturesReadBackAtEachDepth) {
    // Seventeen colours, one more than 4 bits can index, so the 8-bit pass uses an index of 16.
    const std::vector<std::uint32_t> palette = {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF, 0x0000AA, 0xAA5500,
                                                0x555555, 0xFFFF55, 0x00AA00, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                                                0x5555FF, 0x55FF55, 0xFF55FF, 0xAA0000, 0x123456};
    for (const int bits : {1, 2, 4, 8}) {
        const std::size_t colours = std::min<std::size_t>(palette.size(), std::size_t{1} << bits);
        // 13 x 3: rows whose ends fall inside a byte at every depth below 8.
        std::vector<std::uint8_t> pixels;
        // 7 shares no factor with 2, 4, 16 or 17, so the 39 pixels go through every colour of the
        // palette in use.
        for (int i = 0; i < 13 * 3; ++i) pixels.push_back(static_cast<std::uint8_t>((i * 7) % colours));
        for (const PngPacking packing : {PngPacking::small, PngPacking::fast}) {
            std::vector<std::uint8_t> bytes;
            ASSERT_EQ(
                encode_png(PalettePicture{13, 3, pixels, std::span(palette).first(colours), bits}, bytes, packing), "");
            const Decoded d = decode(bytes);
            EXPECT_EQ(d.width, 13);
            EXPECT_EQ(d.height, 3);
            EXPECT_EQ(d.bits, bits);
            EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_PALETTE);
            // Stops the test here on a failed read, as the loop below indexes d.rgb by the pixel
            // count.
            ASSERT_EQ(d.rgb.size(), pixels.size()) << bits;
            for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(d.rgb[i], palette[pixels[i]]) << bits << " " << i;
        }
    }
}

TEST(PngEncoder, RgbPicturesReadBack) {
    std::vector<std::uint32_t> pixels;
    // Kept to 24 bits because decode leaves the top byte zero and the two vectors are compared
    // whole.
    for (std::uint32_t i = 0; i < 5 * 4; ++i) pixels.push_back(i * 0x0A1B2Cu & 0xFFFFFFu);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(encode_png(RgbPicture{5, 4, pixels}, bytes), "");
    const Decoded d = decode(bytes);
    EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(d.rgb, pixels);
}

TEST(PngEncoder, WhatCannotBeWrittenIsSaid) {
    const std::vector<std::uint32_t> four = {0, 0x55FFFF, 0xFF5555, 0xFFFFFF};
    // Index 4 is one past a palette of four; as the third pixel of rows two wide it lies at x 0, y
    // 1.
    const std::vector<std::uint8_t> two_by_two = {0, 1, 2, 3}, bad_index = {0, 1, 4, 3};
    const struct {
        PalettePicture picture;
        std::string reason;
    } cases[] = {
        {{0, 2, {}, four, 2}, "no picture of 0 x 2 pixels can be written"},
        {{2, 3, two_by_two, four, 2}, "4 pixels given for a picture of 2 x 3"},
        {{2, 2, two_by_two, four, 3}, "3 bits a pixel: a palette picture takes 1, 2, 4 or 8"},
        {{2, 2, two_by_two, four, 1}, "a palette of 4 colours in 1 bits a pixel"},
        {{2, 2, two_by_two, {}, 8}, "a palette of 0 colours in 8 bits a pixel"},
        {{2, 2, bad_index, four, 8}, "the pixel at (0, 1) is colour 4 of a palette of 4"},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that finding it empty shows the failed call cleared it.
        std::vector<std::uint8_t> bytes = {1, 2, 3};
        EXPECT_EQ(encode_png(c.picture, bytes), c.reason);
        EXPECT_TRUE(bytes.empty());
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(encode_png(RgbPicture{3, 1, std::span(four).first(2)}, bytes), "2 pixels given for a picture of 3 x 1");
    EXPECT_EQ(write_bytes("/nonexistent-folder/x.png", two_by_two), "No such file or directory");
}

}  // namespace
}  // namespace zorblatt
