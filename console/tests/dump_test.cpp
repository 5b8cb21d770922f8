// Screen dumps: the text file's mapping of cells and the PNG.
#include <console_testing>

#include "core.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using console::Console;
using console::testing::run_program;

TEST(Dump, BlanksAndControlCodesAsTheirGraphicForms) {
    auto r = run_program(
        [](Console& con) {
            // The codes go straight into text memory, so 13 fills a cell instead of being handled
            // as printed text. A cell is a character byte and an attribute byte: column 1 is
            // offset 0, column 2 offset 2. Codes 0, 32 and 255 give the three leading blanks of
            // the expected row.
            for (int code : {0, 32, 255, 1, 3, 13, 31, 127, 176, 65}) {
                con.write_memory_byte(0xB800, static_cast<std::uint16_t>(con.current_col() * 2 - 2),
                                      static_cast<std::uint8_t>(code));
                // A memory write leaves the cursor where it is, and the next offset is worked out
                // from the cursor's column.
                con.locate({}, con.current_col() + 1);
            }
            con.locate(3, 10);
            con.print_text("   ");  // trailing blanks are cut
        },
        {});
    EXPECT_EQ(r.row(1), "   ☺♥♪▼⌂░A");
    EXPECT_EQ(r.row(3), "");
}

TEST(Dump, GraphicsCellsShowTheirGlyphOrADot) {
    auto r = run_program(
        [](Console& con) {
            con.set_screen_mode(console::GRAPHICS_MEDIUM);
            con.print_text("Hi");
            con.set_pixel(20, 2, 2);  // cell 3 of row 1: no glyph looks like this
        },
        {});
    EXPECT_EQ(r.row(1), "Hi·");
}

TEST(Dump, WritesTextAndPngAtOnePixelPerModePixel) {
    // The process id keeps test processes running at the same time from sharing files.
    const std::string prefix =
        (std::filesystem::temp_directory_path() / ("zorblatt-dump-" + std::to_string(::getpid()))).string();
    auto r = run_program(
        [&](Console& con) {
            con.set_screen_mode(console::GRAPHICS_MEDIUM);
            // With 0Eh colour 2 is light red; with the mode's default 0Ah it would be light
            // magenta and the pixel check below would fail.
            con.write_port(0x3D8, 0x0E);
            con.print_text("A");
            con.set_pixel(100, 50, 2);
            con.write_dump(prefix);
        },
        {});
    std::ifstream txt(prefix + ".txt");
    std::stringstream t;
    t << txt.rdbuf();
    const std::string text = t.str();
    EXPECT_EQ(text.substr(0, 2), "A\n");
    // Blank rows still get their line end, one for each of the 25 rows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);

    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, (prefix + ".png").c_str()));
    EXPECT_EQ(img.width, 320u);
    EXPECT_EQ(img.height, 200u);
    // Set between the two read calls, so the pixels arrive as three bytes each whatever the file
    // stores.
    img.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
    auto at = [&](int x, int y) {
        // Rows are packed without padding: (100, 50) starts at byte (50 * 320 + 100) * 3 = 48300.
        const std::size_t i = static_cast<std::size_t>((y * 320 + x) * 3);
        return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    };
    EXPECT_EQ(at(100, 50), 0xFF5555);  // colour 2 with the colour burst off: light red
    EXPECT_EQ(at(100, 100), 0x000000);

    std::remove((prefix + ".txt").c_str());
    std::remove((prefix + ".png").c_str());
}

TEST(Dump, BlinkingCellsInTheirVisiblePhase) {
    auto r = run_program(
        [](Console& con) {
            // Adding 16 to the foreground makes it blink: colour 14 on background 1. In the hidden
            // phase no pixel of the cell would be 14.
            con.set_colour(16 + 14, 1);
            con.print_text("*");
        },
        {});
    // Somewhere in the glyph of "*" the foreground shows.
    bool lit = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) lit = lit || r.screen.pixel(x, y) == 14;
    EXPECT_TRUE(lit);
    EXPECT_EQ(r.screen.pixel(7, 7), 1);
}
