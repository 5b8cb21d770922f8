// A four-colour canvas for drawing the menu program's pictures: flat shapes,
// horizontal runs and text in the console's 8x8 font (or larger letters made
// from it), saved as a 2-bit indexed PNG in the menu palette.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace art {

// The menu palette: black, light cyan, light red, white.
enum Colour : std::uint8_t { black = 0, cyan = 1, red = 2, white = 3 };

// How text is drawn: glyph cell size in pixels (the 8x8 font stretched to
// cell_w x cell_h), colours (bg -1: leave the background), and bold (each
// lit pixel also lights the one to its right, before stretching).
struct TextStyle {
    int fg = white;
    int bg = -1;
    int cell_w = 8;
    int cell_h = 8;
    bool bold = false;
};

struct Canvas {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> px;

    Canvas(int width, int height, int colour = black);

    void set(int x, int y, int c);
    int get(int x, int y) const;
    void fill(int x, int y, int width, int height, int c);
    void frame(int x, int y, int width, int height, int c, int thickness = 1);
    void line(int x0, int y0, int x1, int y1, int c);
    // A filled ellipse of radii rx, ry around (cx, cy).
    void disc(int cx, int cy, int rx, int ry, int c);
    // A filled polygon (even-odd rule, pixel centres).
    void polygon(const std::vector<std::pair<int, int>>& points, int c);
    // Draws text from (x, y); returns the x after the last character.
    int text(int x, int y, std::string_view s, const TextStyle& style = {});
    int text(int x, int y, std::string_view s, int fg);
    // Text centred on the canvas between x0 and x1.
    void centre(int x0, int x1, int y, std::string_view s, const TextStyle& style = {});
    // Copies another canvas in at (x, y); colour `skip` (if not -1) is left out.
    void paste(const Canvas& from, int x, int y, int skip = -1);
    // A part of this canvas.
    Canvas crop(int x, int y, int width, int height) const;

    // Bytes of 4 pixels each (leftmost in the high bits), row after row.
    std::vector<std::uint8_t> bytes() const;
};

int text_width(std::string_view s, const TextStyle& style = {});

// Writes the canvas as an indexed PNG (2 bits a pixel, the menu palette).
// Returns an error message, empty on success.
std::string write_png(const std::string& path, const Canvas& c);
// Writes an RGB PNG at `scale` pixels per pixel, for looking at.
std::string write_preview(const std::string& path, const Canvas& c, int scale);

}  // namespace art
