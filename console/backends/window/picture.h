// Where the display goes in the window and how a frame is scaled into it:
// a 4:3 picture, the border colour all around.
#pragma once

#include <console_backend>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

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

// How a frame is scaled into the picture:
//   sharp    every mode pixel the same size: scaled up by whole numbers to at
//            least the picture, then averaged down to it exactly (the edges
//            between two pixels' colours are mixed, in linear light)
//   integer  whole numbers both ways, the aspect as near to 4:3 as they allow,
//            centred in the picture with the border around it
//   nearest  each picture pixel shows the frame pixel under its corner
enum class Scaling { sharp, integer, nearest };
std::optional<Scaling> scaling_from_name(std::string_view name);
std::string_view scaling_name(Scaling scaling);

// Where the frame is drawn inside the picture: all of it, except with
// integer scaling, which takes the largest 640k x 200b (320-pixel modes at
// 2k columns a pixel) whose aspect comes nearest to 4:3. A picture too
// small for that is filled as by nearest.
Rect image_rect(const Rect& picture, Scaling scaling);

// The layout of a target's pixel values, to make the mixed colours.
struct PixelFormat {
    int bytes_per_pixel = 4;
    int red_shift = 16, green_shift = 8, blue_shift = 0;
    int red_loss = 0, green_loss = 0, blue_loss = 0;
    std::uint32_t alpha_mask = 0;
    std::uint32_t map(std::uint32_t rgb) const;
    bool operator==(const PixelFormat&) const = default;
};

// Draws frames with one of the scalings; keeps the tables it builds for a
// size of frame and image until either changes.
class Scaler {
public:
    Scaler();
    void set(Scaling scaling, const PixelFormat& format);
    Scaling scaling() const { return scaling_; }
    const PixelColours& colours() const { return colours_; }

    // Draws frame rows [first_row, end_row) into `image` (see image_rect) and
    // gives the target rows that changed.
    Rect draw(const Frame& frame, const PixelTarget& target, const Rect& image, int first_row, int end_row);
    // The target rows that frame rows [first_row, end_row) reach.
    Rect rows(const Frame& frame, const Rect& image, int first_row, int end_row);

    // Which frame pixels make a picture pixel along one axis, and how much.
    struct Tap {
        int source;
        int weight;  // in 256ths; a pixel's taps add up to 256
    };
    struct Axis {
        int sources = 0, size = 0;
        std::vector<int> first;  // taps of pixel i: [first[i], first[i + 1])
        std::vector<Tap> taps;
        bool one_each = true;  // every pixel has one tap
    };
    static Axis make_axis(int sources, int size);

private:
    void set_colours();
    void prepare(const Frame& frame, const Rect& image);
    const std::array<std::uint32_t, 256>& mix_table(int weight);

    Scaling scaling_ = Scaling::sharp;
    PixelFormat format_;
    PixelColours colours_{};
    Axis columns_, lines_;
    std::map<int, std::array<std::uint32_t, 256>> mixes_;  // by the second colour's weight
};

}  // namespace console
