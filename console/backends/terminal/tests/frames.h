// Frames as the core gives them to the terminal back-end, for its tests and
// its benchmark.
#pragma once

#include <console_backend>

#include <cstddef>
#include <cstdint>

namespace console::term {

// A text mode `columns` wide (40 or 80), every cell `cell`, its picture black.
inline Frame text_frame(int columns = 80, TextCell cell = TextCell{32, 7, 0, false}) {
    Frame f;
    f.width = columns * 8;
    f.height = 200;
    f.columns = columns;
    f.pixels.assign(static_cast<std::size_t>(f.width) * 200, 0);
    f.cells.assign(static_cast<std::size_t>(columns) * 25, cell);
    return f;
}

// A graphics mode `width` pixels wide (320 or 640) in one colour.
inline Frame graphics_frame(int width, std::uint8_t colour = 0, std::uint8_t border = 0) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.columns = width / 8;
    f.border = border;
    f.pixels.assign(static_cast<std::size_t>(width) * 200, colour);
    return f;
}

}  // namespace console::term
