#include "picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace console {

namespace {

void put_pixel(std::uint8_t* p, int bytes_per_pixel, std::uint32_t v) {
    switch (bytes_per_pixel) {
        case 4: std::memcpy(p, &v, 4); break;
        case 2: {
            const auto v16 = static_cast<std::uint16_t>(v);
            std::memcpy(p, &v16, 2);
            break;
        }
        case 3:  // byte order of a little-endian host, as the pixel value reads
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
            break;
        default: break;
    }
}

bool target_is_valid(const PixelTarget& t) {
    return t.pixels != nullptr && t.w > 0 && t.h > 0 && t.bytes_per_pixel >= 2 && t.bytes_per_pixel <= 4 &&
           t.pitch >= t.w * t.bytes_per_pixel;
}

bool inside(const Rect& r, const PixelTarget& t) {
    return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= t.w && r.y + r.h <= t.h;
}

std::uint8_t* at(const PixelTarget& t, int x, int y) {
    return static_cast<std::uint8_t*>(t.pixels) + static_cast<std::ptrdiff_t>(y) * t.pitch + x * t.bytes_per_pixel;
}

void fill(const PixelTarget& t, int x, int y, int w, int h, std::uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    std::uint8_t* first = at(t, x, y);
    for (int i = 0; i < w; ++i) put_pixel(first + i * t.bytes_per_pixel, t.bytes_per_pixel, colour);
    const auto bytes = static_cast<std::size_t>(w * t.bytes_per_pixel);
    for (int j = 1; j < h; ++j) std::memcpy(at(t, x, y + j), first, bytes);
}

// First target row (from the picture's top) that shows frame row r.
int first_target_row(int r, int picture_h, int frame_h) {
    return static_cast<int>((static_cast<long long>(r) * picture_h + frame_h - 1) / frame_h);
}

}  // namespace

Size window_size_for_scale(int m) {
    m = std::max(m, 1);
    return {m * (picture_unit_w + 64), m * (picture_unit_h + 48)};
}

int scale_for_area(int area_w, int area_h) {
    int m = 1;
    while (m < 64) {
        const Size s = window_size_for_scale(m + 1);
        if (s.w > area_w || s.h > area_h) break;
        ++m;
    }
    return m;
}

Rect picture_rect(int window_w, int window_h) {
    if (window_w <= 0 || window_h <= 0) return {};
    const int m = std::min(window_w / picture_unit_w, window_h / picture_unit_h);
    int w = 0, h = 0;
    if (m >= 1) {
        w = picture_unit_w * m;
        h = picture_unit_h * m;
    } else if (static_cast<long long>(window_w) * 3 <= static_cast<long long>(window_h) * 4) {
        w = window_w;
        h = window_w * 3 / 4;
    } else {
        h = window_h;
        w = window_h * 4 / 3;
    }
    if (w <= 0 || h <= 0) return {};
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

bool frame_is_valid(const Frame& frame) {
    return (frame.width == 320 || frame.width == 640) && frame.height == 200 &&
           frame.pixels.size() == static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
}

Rect rows_rect(const Rect& picture, int frame_height, int first_row, int end_row) {
    if (frame_height <= 0) return {};
    first_row = std::clamp(first_row, 0, frame_height);
    end_row = std::clamp(end_row, first_row, frame_height);
    const int top = first_target_row(first_row, picture.h, frame_height);
    const int bottom = first_target_row(end_row, picture.h, frame_height);
    return {picture.x, picture.y + top, picture.w, bottom - top};
}

void draw_picture(const Frame& frame, const PixelColours& colours, const PixelTarget& target, const Rect& picture,
                  int first_row, int end_row) {
    if (!frame_is_valid(frame) || !target_is_valid(target) || !inside(picture, target)) return;
    const int fw = frame.width, fh = frame.height;
    first_row = std::clamp(first_row, 0, fh);
    end_row = std::clamp(end_row, first_row, fh);

    // Which frame column each target column shows.
    std::vector<int> column(static_cast<std::size_t>(picture.w));
    for (int dx = 0; dx < picture.w; ++dx) {
        column[static_cast<std::size_t>(dx)] = static_cast<int>(static_cast<long long>(dx) * fw / picture.w);
    }
    const int bpp = target.bytes_per_pixel;
    const auto row_bytes = static_cast<std::size_t>(picture.w * bpp);
    for (int r = first_row; r < end_row; ++r) {
        const int top = first_target_row(r, picture.h, fh);
        const int bottom = first_target_row(r + 1, picture.h, fh);
        if (top >= bottom) continue;
        const std::uint8_t* src = &frame.pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(fw)];
        std::uint8_t* dst = at(target, picture.x, picture.y + top);
        if (bpp == 4) {
            for (int dx = 0; dx < picture.w; ++dx) {
                const std::uint32_t v = colours[src[column[static_cast<std::size_t>(dx)]] & 15u];
                std::memcpy(dst + dx * 4, &v, 4);
            }
        } else {
            for (int dx = 0; dx < picture.w; ++dx) {
                put_pixel(dst + dx * bpp, bpp, colours[src[column[static_cast<std::size_t>(dx)]] & 15u]);
            }
        }
        for (int y = top + 1; y < bottom; ++y) std::memcpy(at(target, picture.x, picture.y + y), dst, row_bytes);
    }
}

void draw_border(std::uint32_t colour, const PixelTarget& target, const Rect& picture) {
    if (!target_is_valid(target)) return;
    if (!inside(picture, target)) {
        fill(target, 0, 0, target.w, target.h, colour);
        return;
    }
    fill(target, 0, 0, target.w, picture.y, colour);
    fill(target, 0, picture.y + picture.h, target.w, target.h - picture.y - picture.h, colour);
    fill(target, 0, picture.y, picture.x, picture.h, colour);
    fill(target, picture.x + picture.w, picture.y, target.w - picture.x - picture.w, picture.h, colour);
}

}  // namespace console
