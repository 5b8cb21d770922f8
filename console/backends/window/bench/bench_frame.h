// A frame of every colour in a fixed, busy pattern, for the window's
// benchmarks: width 320 or 640 pixels, 200 rows, border colour 1.
#pragma once

#include <console_backend>

#include <cstddef>
#include <cstdint>

namespace console {

inline Frame bench_frame(int width) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.border = 1;
    f.pixels.resize(static_cast<std::size_t>(width) * 200);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 13) & 15);
    return f;
}

}  // namespace console
