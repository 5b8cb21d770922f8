// The display as an exact picture for terminals that draw pixels: sixel
// images, and the graphics protocol of terminals that answer its query.
// Pure functions.
#pragma once

#include <console_backend>

#include <cstdint>
#include <string>
#include <string_view>

namespace console::term {

// The frame drawn at w x h pixels by nearest sampling, as one sixel image
// (DCS ... ST) in the frame's colours, runs of a pixel column pattern
// packed.
std::string sixel_image(const Frame& frame, int w, int h);

// The frame as image 1 of the graphics protocol, shown over cols x rows
// cells from the cursor (the terminal scales it): RGB, compressed, in
// chunks of 4096 characters; the cursor does not move.
std::string protocol_image(const Frame& frame, int cols, int rows);

// Deletes every image of the graphics protocol.
inline constexpr std::string_view protocol_delete = "\x1b_Ga=d,d=A,q=2\x1b\\";

std::string base64(std::string_view bytes);

// The largest picture of the display's shape (4:3) that fits in w x h
// pixels, at most twice 640x480.
struct PixelSize {
    int w = 0, h = 0;
    bool operator==(const PixelSize&) const = default;
};
PixelSize picture_pixels(int w, int h);

}  // namespace console::term
