/*
 * Draws shapes and font text into an array holding one colour index per byte, then turns that
 * array into packed bytes or PNG files. Drawing goes through set, which clips at the edges and
 * drops negative colours, so shapes may hang over the border. Reading goes through get, which
 * answers -1 outside; crop and bytes turn that into black. Both PNG writers expand the canvas into
 * a pixel list and share one helper that encodes, writes and reports failure as text.
 */
#include "canvas.h"

#include <png_encoder.h>

#include <algorithm>
#include <cstdio>

#include "font8x8.h"

namespace art {

// The start colour is stored unmasked, unlike in set, so it must already be 0-3: write_preview
// indexes the palette with stored values.
Canvas::Canvas(int width, int height, int colour)
    : w(width), h(height), px(static_cast<std::size_t>(width * height), static_cast<std::uint8_t>(colour)) {}

void Canvas::set(int x, int y, int c) {
    if (x < 0 || y < 0 || x >= w || y >= h || c < 0) return;
    // The mask keeps the stored index within 0-3; a 5 would become 1.
    px[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(c & 3);
}

int Canvas::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    return px[static_cast<std::size_t>(y * w + x)];
}

void Canvas::fill(int x, int y, int width, int height, int c) {
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i) set(i, j, c);
}

// The bars grow inwards from the given rectangle: height 10 with t = 2 covers rows 0-1 and 8-9.
void Canvas::frame(int x, int y, int width, int height, int c, int t) {
    fill(x, y, width, t, c);
    fill(x, y + height - t, width, t, c);
    fill(x, y, t, height, c);
    fill(x + width - t, y, t, height, c);
}

// Bresenham's line, both ends included. From (0,0) to (3,1) err starts at 2 and the pixels are
// (0,0), (1,0), (2,1), (3,1).
void Canvas::line(int x0, int y0, int x1, int y1, int c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the error from before either step, so one pass can move diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::disc(int cx, int cy, int rx, int ry, int c) {
    if (rx <= 0 || ry <= 0) return;
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x) {
            // The extra half widens the ellipse so its tips are not single pixels: with radii 2,
            // (2,1) gives 0.8 and is lit.
            const double fx = static_cast<double>(x) / (rx + 0.5), fy = static_cast<double>(y) / (ry + 0.5);
            if (fx * fx + fy * fy <= 1.0) set(cx + x, cy + y, c);
        }
}

void Canvas::polygon(const std::vector<std::pair<int, int>>& pts, int c) {
    if (pts.size() < 3) return;
    int y_lo = pts[0].second, y_hi = pts[0].second;
    for (const auto& p : pts) {
        y_lo = std::min(y_lo, p.second);
        y_hi = std::max(y_hi, p.second);
    }
    for (int y = y_lo; y <= y_hi; ++y) {
        // Corners are whole numbers, so a row centre never meets one and each edge clearly crosses
        // it or not.
        const double yc = y + 0.5;
        std::vector<double> xs;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const auto [ax, ay] = pts[i];
            const auto [bx, by] = pts[(i + 1) % pts.size()];
            // This also drops horizontal edges, which keeps the divisor below from being zero.
            if ((ay <= yc) == (by <= yc)) continue;
            xs.push_back(ax + (yc - ay) * (bx - ax) / static_cast<double>(by - ay));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up as entry and exit. The right end is exclusive: 2.3 and 6.7 fill
        // pixels 2 to 6.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = static_cast<int>(xs[i] + 0.5); x < static_cast<int>(xs[i + 1] + 0.5); ++x) set(x, y, c);
    }
}

namespace {

bool lit(std::uint8_t code, int row, int col, bool bold) {
    const std::uint8_t bits = console::font8x8[code][static_cast<std::size_t>(row)];
    const bool on = (bits >> (7 - col)) & 1;
    // Bold looks at the left neighbour within the same glyph, so nothing spills into the next
    // cell.
    return on || (bold && col > 0 && ((bits >> (8 - col)) & 1));
}

}  // namespace

int Canvas::text(int x, int y, std::string_view s, const TextStyle& st) {
    for (const char ch : s) {
        // Where char is signed, codes above 127 would otherwise give a negative font index.
        const auto code = static_cast<std::uint8_t>(ch);
        for (int row = 0; row < 8; ++row) {
            // Each edge is scaled from the cell's origin, so neighbouring rows meet without gaps:
            // cell_h 12 gives heights 1, 2, 1, 2 and so on.
            const int y0 = y + row * st.cell_h / 8, y1 = y + (row + 1) * st.cell_h / 8;
            for (int col = 0; col < 8; ++col) {
                const int x0 = x + col * st.cell_w / 8, x1 = x + (col + 1) * st.cell_w / 8;
                const int c = lit(code, row, col, st.bold) ? st.fg : st.bg;
                if (c >= 0) fill(x0, y0, x1 - x0, y1 - y0, c);
            }
        }
        x += st.cell_w;
    }
    return x;
}

int Canvas::text(int x, int y, std::string_view s, int fg) {
    TextStyle st;
    st.fg = fg;
    return text(x, y, s, st);
}

int text_width(std::string_view s, const TextStyle& st) { return static_cast<int>(s.size()) * st.cell_w; }

void Canvas::centre(int x0, int x1, int y, std::string_view s, const TextStyle& st) {
    // Text wider than the span gets a negative offset and overhangs both sides.
    text(x0 + (x1 - x0 - text_width(s, st)) / 2, y, s, st);
}

void Canvas::paste(const Canvas& from, int x, int y, int skip) {
    for (int j = 0; j < from.h; ++j)
        for (int i = 0; i < from.w; ++i) {
            const int c = from.get(i, j);
            if (c != skip) set(x + i, y + j, c);
        }
}

Canvas Canvas::crop(int x, int y, int width, int height) const {
    Canvas out(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) out.set(i, j, std::max(0, get(x + i, y + j)));
    return out;
}

std::vector<std::uint8_t> Canvas::bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(px.size() / 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 4) {
            int b = 0;
            // Pixels 3, 0, 1, 2 become 0xC6. A width not divisible by 4 is padded with black.
            for (int k = 0; k < 4; ++k) b = (b << 2) | std::max(0, get(x + k, y));
            out.push_back(static_cast<std::uint8_t>(b));
        }
    return out;
}

namespace {

// The menu program's palette.
constexpr std::uint32_t palette[4] = {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF};

template <typename Picture>
std::string write_picture(const std::string& path, const Picture& picture) {
    std::vector<std::uint8_t> bytes;
    std::string problem = zorblatt::encode_png(picture, bytes);
    // Nothing is written unless encoding succeeded.
    if (problem.empty()) problem = zorblatt::write_bytes(path, bytes);
    return problem.empty() ? "" : path + ": " + problem;
}

}  // namespace

std::string write_png(const std::string& path, const Canvas& c) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(c.px.size());
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) pixels.push_back(static_cast<std::uint8_t>(c.get(x, y)));
    return write_picture(path, zorblatt::PalettePicture{c.w, c.h, pixels, palette, 2});
}

std::string write_preview(const std::string& path, const Canvas& c, int scale) {
    std::vector<std::uint32_t> rgb;
    for (int y = 0; y < c.h * scale; ++y)
        for (int x = 0; x < c.w * scale; ++x) rgb.push_back(palette[c.get(x / scale, y / scale)]);
    return write_picture(path, zorblatt::RgbPicture{c.w * scale, c.h * scale, rgb});
}

}  // namespace art
