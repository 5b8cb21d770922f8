// Pictures in pixels: sixel images and the graphics protocol's images.
#include "term_pixels.h"

#include <zlib.h>

#include <gtest/gtest.h>

namespace console::term {
namespace {

Frame tiny(int w, int h, std::vector<std::uint8_t> pixels) {
    Frame f;
    f.width = w;
    f.height = h;
    f.pixels = std::move(pixels);
    return f;
}

TEST(TerminalPixels, SixelImageHoldsEachColoursColumnsBandByBand) {
    // 5 x 7: a white first column on blue, and a red pixel in the second band.
    std::vector<std::uint8_t> px(35, 1);
    for (int y = 0; y < 7; ++y) px[static_cast<std::size_t>(y * 5)] = 15;
    px[6 * 5 + 4] = 4;
    const std::string s = sixel_image(tiny(5, 7, px), 5, 7);
    EXPECT_EQ(s,
              "\x1bP0;1;0q\"1;1;5;7"
              "#1;2;0;0;67#4;2;67;0;0#15;2;100;100;100"
              "#1?!4~$#15~"          // band 1: blue beside the column, white column
              "-#1?@@@$#4!4?@$#15@"  // band 2 (one row): blue, the red pixel last, white
              "\x1b\\");
    // Scaled twice across by nearest sampling: each column twice.
    EXPECT_NE(sixel_image(tiny(5, 7, px), 10, 7).find("#15~~-"), std::string::npos);
    EXPECT_EQ(sixel_image(tiny(5, 7, {}), 5, 7), "");  // no pixels: nothing
}

TEST(TerminalPixels, ProtocolImageIsTheCompressedRgbInChunks) {
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64(std::string_view("\xff\x00\x10", 3)), "/wAQ");

    // Noise, so that the data needs several chunks.
    std::vector<std::uint8_t> px(320 * 200);
    std::uint32_t r = 1;
    for (auto& p : px) p = static_cast<std::uint8_t>((r = r * 1103515245u + 12345u) >> 28);
    const Frame f = tiny(320, 200, px);
    const std::string s = protocol_image(f, 100, 37);
    ASSERT_EQ(s.rfind("\x1b_Ga=T,f=24,o=z,i=1,q=2,C=1,s=320,v=200,c=100,r=37,m=1;", 0), 0u) << s.substr(0, 80);
    // Take the chunks apart, decode and inflate: the frame's RGB.
    std::string data;
    std::size_t at = 0;
    int chunks = 0;
    bool last = false;
    while (at < s.size()) {
        ASSERT_EQ(s.compare(at, 3, "\x1b_G"), 0);
        const std::size_t semi = s.find(';', at), end = s.find("\x1b\\", at);
        last = s.compare(semi - 3, 3, "m=0") == 0;
        EXPECT_LE(end - semi - 1, 4096u);
        data += s.substr(semi + 1, end - semi - 1);
        at = end + 2;
        ++chunks;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(chunks, 1);
    std::string packed;
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : data) {
        if (c == '=') break;
        acc = (acc << 6) | static_cast<std::uint32_t>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            packed += static_cast<char>((acc >> bits) & 255);
        }
    }
    std::string rgb(320 * 200 * 3, '\0');
    uLongf size = static_cast<uLongf>(rgb.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rgb.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                         static_cast<uLong>(packed.size())),
              Z_OK);
    ASSERT_EQ(size, rgb.size());
    for (std::size_t i = 0; i < px.size(); i += 997) {
        const std::uint32_t c = cga_rgb[px[i]];
        EXPECT_EQ(static_cast<std::uint8_t>(rgb[i * 3]), (c >> 16) & 255);
        EXPECT_EQ(static_cast<std::uint8_t>(rgb[i * 3 + 2]), c & 255);
    }
}

TEST(TerminalPixels, PictureSizeKeepsTheDisplaysShape) {
    struct Case {
        int w, h;
        PixelSize want;
    } cases[] = {
        {1280, 784, {1045, 784}},
        {800, 2000, {800, 600}},
        {4000, 4000, {1280, 960}},
        {0, 100, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_pixels(c.w, c.h), c.want) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace console::term
