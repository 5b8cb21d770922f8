// A terminal cell's pixels as a character: lines as box drawing, the rest
// as blocks, in what the terminal's font holds.
#include "term_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console::term {
namespace {

// A shape drawn as rows of '#' (set) and '.'; around it, the pixels
// just outside its edges: above, below, left, right, as '#' and '.' too
// ("" for none set).
struct Picture {
    // One string for each pixel row, top row first. All should be as wide as the first, which
    // alone sets the shape's width.
    std::vector<std::string> rows;
    // Above and below read left to right, left and right top to bottom: "..#" as left sets only
    // the pixel beside the third row. A string may stop early, since the places it leaves out
    // count as not set.
    std::string above, below, left, right;
};

// Packs up to eight pixels into a byte, the first character in the lowest bit: "..##" gives 4 + 8
// = 12. The cast drops anything past the eighth character, so the 8-row cells here just fit in the
// left and right edges.
std::uint8_t bits(const std::string& s) {
    unsigned b = 0;
    for (std::size_t i = 0; i < s.size(); ++i) b |= (s[i] == '#' ? 1u : 0u) << i;
    return static_cast<std::uint8_t>(b);
}

// Needs at least one row, as the width is read from rows[0] without a check.
Shape shape_of(const Picture& p) {
    Shape s;
    s.h = static_cast<int>(p.rows.size());
    s.w = static_cast<int>(p.rows[0].size());
    for (std::size_t y = 0; y < p.rows.size(); ++y) s.rows[y] = bits(p.rows[y]);
    return s;
}

// The order above, below, left, right has to match the order in which Outside takes them; swapping
// two would turn the expected corners round.
Outside outside_of(const Picture& p) { return {bits(p.above), bits(p.below), bits(p.left), bits(p.right)}; }

// The pixels outside the cell decide which arms a line has. The same left-hand column is U'│' when
// set pixels continue it above and below, but U'┐' when they lie below and to the left of its
// first row. They do not make a line by themselves: the diagonal has neighbours on three sides and
// still gives 0.
TEST(CellGlyphs, ThinLinesAreBoxDrawingWithTheArmsTheyLeaveBy) {
    struct Case {
        const char* what;
        Picture picture;
        // The console font's answer differs where it has to fall back: the half lines U'╵' and
        // U'╴' become the full U'│' and U'─', and the heavy U'━' becomes the double U'═'. Whether
        // there is a line at all does not depend on the font, so the 0s come in pairs.
        char32_t unicode, console;  // 0: no line
    } cases[] = {
        // 4 x 8 pixels, as a 320-pixel picture in 80 columns.
        {"a wall passing through",
         {{".#..", ".#..", ".#..", ".#..", ".#..", ".#..", ".#..", ".#.."}, ".#..", ".#.."},
         U'│',
         U'│'},
        {"a wall at the cell's left edge",
         {{"#...", "#...", "#...", "#...", "#...", "#...", "#...", "#..."}, "#...", "#..."},
         U'│',
         U'│'},
        {"a rule across",
         {{"....", "....", "####", "....", "....", "....", "....", "...."}, "", "", "..#", "..#"},
         U'─',
         U'─'},
        {"a rule two pixels thick",
         {{"....", "....", "####", "####", "....", "....", "....", "...."}, "", "", "..##", "..##"},
         U'━',
         U'═'},
        {"a box's top-left corner",
         {{"....", "....", ".###", ".#..", ".#..", ".#..", ".#..", ".#.."}, "", ".#..", "", "..#"},
         U'┌',
         U'┌'},
        {"a corner on the cell's edge: the line from the left",
         {{"#...", "#...", "#...", "#...", "#...", "#...", "#...", "#..."}, "", "#...", "#"},
         U'┐',
         U'┐'},
        {"a wall from above meeting a rule",
         {{"#...", "#...", "####", "....", "....", "....", "....", "...."}, "#...", "", "..#", "..#"},
         U'┴',
         U'┴'},
        {"a crossing",
         {{".#..", ".#..", "####", ".#..", ".#..", ".#..", ".#..", ".#.."}, ".#..", ".#..", "..#", "..#"},
         U'┼',
         U'┼'},
        {"a wall that ends in the cell",
         {{".#..", ".#..", ".#..", "....", "....", "....", "....", "...."}, ".#.."},
         U'╵',
         U'│'},
        {"a rule that ends in the cell",
         {{"....", "....", "##..", "....", "....", "....", "....", "...."}, "", "", "..#"},
         U'╴',
         U'─'},
        // 2 x 4 pixels, as at 160x50.
        {"a thin wall in a narrow cell", {{"#.", "#.", "#.", "#."}, "#.", "#."}, U'│', U'│'},
        {"a corner in a narrow cell: the rule from the left, the wall down",
         {{"..", "##", ".#", ".#"}, "", ".#", ".#"},
         U'┐',
         U'┐'},
        // No lines.
        {"a dot", {{"....", ".#..", "....", "....", "....", "....", "....", "...."}}, 0, 0},
        {"a wall three pixels wide",
         {{"###.", "###.", "###.", "###.", "###.", "###.", "###.", "###."}, "###.", "###."},
         0,
         0},
        {"a narrow cell filled", {{"##", "##", "##", "##"}, "##", "##", "#", "#"}, 0, 0},
        {"a diagonal",
         {{"#...", ".#..", "..#.", "...#", "....", "....", "....", "...."}, "#...", "", "#", "...#"},
         0,
         0},
        {"a rule with a gap",
         {{"....", "....", "##.#", "....", "....", "....", "....", "...."}, "", "", "..#", "..#"},
         0,
         0},
    };
    for (const Case& c : cases) {
        const Shape s = shape_of(c.picture);
        const Outside o = outside_of(c.picture);
        // Both glyph sets get the same shape and edges, so a difference between the two results
        // comes from the font alone. EXPECT lets the remaining cases run after a failure, and
        // c.what tells which one failed.
        EXPECT_EQ(line_glyph(s, o, Glyphs::unicode), c.unicode) << c.what;
        EXPECT_EQ(line_glyph(s, o, Glyphs::console_font), c.console) << c.what;
    }
}

// A single set pixel fills its whole part of the cell. In a 4 x 8 cell a quarter is 2 x 4 pixels,
// so one pixel in the top-left corner already gives U'▘'.
TEST(CellGlyphs, OtherDrawingsAreTheBlocksWhosePartsHoldAPixel) {
    struct Case {
        std::vector<std::string> rows;
        // The console column uses halves and the full block but no quarters, so a quarter grows to
        // a half: U'▘' becomes U'▀'. Pixels in opposite corners touch both the upper and the lower
        // half, so U'▚' becomes U'█'; U'▌' and U'▐' stay as they are.
        char32_t unicode, console;
    } cases[] = {
        {{"#...", "....", "....", "....", "....", "....", "....", "...."}, U'▘', U'▀'},
        {{"....", "....", "....", "....", "....", "....", "....", "...#"}, U'▗', U'▄'},
        {{"#...", "....", "....", "....", "....", "....", "....", "...#"}, U'▚', U'█'},
        {{"#...", "#...", "#...", "#...", "#...", "#...", "#...", "#..."}, U'▌', U'▌'},
        {{"..##", "..##", "..##", "..##", "..##", "..##", "..##", "..##"}, U'▐', U'▐'},
        {{"####", "####", "####", "####", "#...", "#...", "#...", "#..."}, U'▛', U'█'},
        {{"....", "....", "....", "....", "....", "....", "....", "...."}, U' ', U' '},
        // One pixel wide (a 320-pixel picture in 320 columns): halves only.
        {{"#", "."}, U'▀', U'▀'},
        {{"#", "#"}, U'█', U'█'},
    };
    for (const Case& c : cases) {
        // The edges are left empty because block_glyph takes only the shape: blocks, unlike lines,
        // do not depend on the neighbouring pixels.
        const Shape s = shape_of({c.rows, "", "", "", ""});
        EXPECT_EQ(block_glyph(s, Glyphs::unicode), c.unicode) << testing::PrintToString(c.rows);
        EXPECT_EQ(block_glyph(s, Glyphs::console_font), c.console) << testing::PrintToString(c.rows);
    }
}

}  // namespace
}  // namespace console::term
