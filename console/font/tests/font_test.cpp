/*
 * Checks the shapes in the 8x8 font table by rules rather than against a second copy, apart from
 * the blocks and blanks, which are compared byte for byte. A glyph is eight bytes, top row first,
 * with the leftmost pixel in the highest bit. The other tests cover what neighbouring cells need
 * from each other, such as free bottom rows, shades that tile and lines that join, and that no two
 * drawn glyphs are alike.
 */
#include "font8x8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <set>
#include <vector>

using console::font8x8;

namespace {

using Glyph = std::array<std::uint8_t, 8>;

const Glyph& glyph(int code) { return font8x8[static_cast<std::size_t>(code)]; }

int lit_pixels(int code) {
    int n = 0;
    for (auto row : glyph(code)) n += std::popcount(row);
    return n;
}

// Column 0 is bit 7, so x = 3 tests 0x10. Both x and y must be in 0 to 7.
bool pixel(int code, int x, int y) { return (glyph(code)[static_cast<std::size_t>(y)] >> (7 - x)) & 1; }

}  // namespace

TEST(Font, RowSevenOnlyForDescendersAndCellFillingGraphics) {
    // Cells touch, so a blank row 7 is what keeps a line of text apart from the one below. A glyph
    // that is meant to reach the bottom has to be entered here.
    const std::set<int> may_use_row_7 = {
        1,    2,    8,    10,   11,   13,   23,        // faces, inverse bullets, male sign, note, arrow on a bar
        ',',  ';',  '_',  'g',  'j',  'p',  'q', 'y',  // descenders and the underline
        0x80, 0x87, 0x98, 0x9F, 0xE6, 0xED,            // Ç ç ÿ ƒ µ φ
        0xF4, 0xF5,                                    // the integral halves join vertically
    };
    for (int code = 0; code < 256; ++code) {
        if (may_use_row_7.count(code) || (code >= 0xB0 && code <= 0xDF)) continue;  // shades, lines, blocks
        EXPECT_EQ(glyph(code)[7], 0) << "code " << code;
    }
}

TEST(Font, BlocksAndBlanksAreExact) {
    const std::vector<std::pair<int, Glyph>> cases = {
        {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
        {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
        {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {0x00, {}},
        {0x20, {}},
        {0xFF, {}},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(glyph(code), expected) << "code " << code;
}

TEST(Font, ShadesGrowDenserAndTileSeamlessly) {
    EXPECT_LT(lit_pixels(0xB0), lit_pixels(0xB1));
    EXPECT_LT(lit_pixels(0xB1), lit_pixels(0xB2));
    // Exactly half of the 64 pixels.
    EXPECT_EQ(lit_pixels(0xB1), 32);
    for (int code : {0xB0, 0xB1, 0xB2}) {
        const Glyph& g = glyph(code);
        for (std::size_t y = 0; y < 8; ++y) {
            // Repeats every two rows and every four columns, so neighbouring
            // cells continue the pattern.
            EXPECT_EQ(g[y], g[(y + 2) % 8]) << "code " << code << " row " << y;
            // Compares the left four pixels with the right four: a row 0x55 passes as 5 and 5. In
            // the check above, the remainder takes rows 6 and 7 on to rows 0 and 1, which stand
            // for the cell below.
            EXPECT_EQ(g[y] >> 4, g[y] & 0x0F) << "code " << code << " row " << y;
        }
    }
}

TEST(Font, EveryGlyphButTheBlanksIsDrawnAndUnique) {
    std::map<Glyph, int> seen;
    for (int code = 0; code < 256; ++code) {
        // These three have no pixels, so they would fail the first check and look like each other
        // in the second.
        if (code == 0 || code == 0x20 || code == 0xFF) continue;
        EXPECT_GT(lit_pixels(code), 0) << "code " << code;
        // emplace keeps the earlier entry when the glyph is already there, so `it` names the code
        // it was first seen under.
        auto [it, fresh] = seen.emplace(glyph(code), code);
        EXPECT_TRUE(fresh) << "code " << code << " looks like code " << it->second;
    }
}

// Lines must meet the lines of the neighbouring cells: on each edge a line
// piece lights nothing, the middle pixel 3 (single) or pixels 2 and 4 (double).
TEST(Font, LinePiecesMeetTheirNeighbours) {
    // Each arm is 0 for no line, 1 for a single and 2 for a double one, and serves as the index
    // into edge_for. Code 181 with 1, 1, 2, 0 must light pixel 3 at the top and bottom, pixels 2
    // and 4 on the left and none on the right.
    struct Arms {
        int code, up, down, left, right;
    };
    // Covers the codes 179 to 218 without a gap.
    const Arms cases[] = {
        {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
        {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
        {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
        {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
        {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
        {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
        {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
        {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
    };
    const std::set<int> edge_for[] = {{}, {3}, {2, 4}};
    for (const auto& a : cases) {
        // The top and bottom sets hold columns, the left and right ones hold rows; one table of
        // positions serves both directions. Whole sets are compared, so a stray pixel on an edge
        // fails just as a missing one does.
        std::set<int> top, bottom, left, right;
        for (int i = 0; i < 8; ++i) {
            if (pixel(a.code, i, 0)) top.insert(i);
            if (pixel(a.code, i, 7)) bottom.insert(i);
            if (pixel(a.code, 0, i)) left.insert(i);
            if (pixel(a.code, 7, i)) right.insert(i);
        }
        EXPECT_EQ(top, edge_for[a.up]) << "code " << a.code << " top";
        EXPECT_EQ(bottom, edge_for[a.down]) << "code " << a.code << " bottom";
        EXPECT_EQ(left, edge_for[a.left]) << "code " << a.code << " left";
        EXPECT_EQ(right, edge_for[a.right]) << "code " << a.code << " right";
    }
}
