// Where the display goes in the window and how a frame is scaled into it:
// a 4:3 picture, nearest sampling, the border colour all around.
#pragma once

#include <console_backend>

#include <array>
#include <cstdint>

namespace console {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int w = 0, h = 0;
    bool operator==(const Size&) const = default;
};

// The picture's unit: both modes fill 640x480 exactly, 320x200 with pixels
// of 2x2.4 and 640x200 with pixels of 1x2.4 window pixels.
inline constexpr int picture_unit_w = 640;
inline constexpr int picture_unit_h = 480;

// The window for picture scale m: the picture 640m x 480m with a border of
// 32m x 24m around it (still 4:3).
Size window_size_for_scale(int m);

// The largest scale whose window fits in an area (at least 1).
int scale_for_area(int area_w, int area_h);

// The picture in a window of w x h: the largest 640m x 480m that fits,
// centred; a window smaller than 640x480 gets the largest 4:3 rectangle.
Rect picture_rect(int window_w, int window_h);

// A block of pixels to draw into (a window surface, or a buffer).
struct PixelTarget {
    void* pixels = nullptr;
    int pitch = 0;            // bytes from one row to the next
    int bytes_per_pixel = 4;  // 2, 3 or 4
    int w = 0, h = 0;
};

// The 16 colours as pixel values of the target's format.
using PixelColours = std::array<std::uint32_t, 16>;

// True when a frame can be drawn: 320x200 or 640x200 with one colour per pixel.
bool frame_is_valid(const Frame& frame);

// The frame rows [first_row, end_row) cover these target rows of the picture.
Rect rows_rect(const Rect& picture, int frame_height, int first_row, int end_row);

// Draws frame rows [first_row, end_row) into `picture` by nearest sampling.
// Colour numbers use their low four bits. An invalid frame draws nothing.
void draw_picture(const Frame& frame, const PixelColours& colours, const PixelTarget& target, const Rect& picture,
                  int first_row, int end_row);

// Fills the whole target outside `picture` with one colour.
void draw_border(std::uint32_t colour, const PixelTarget& target, const Rect& picture);

}  // namespace console
