// The screen dumps' PNG of the native builds: an 8-bit palette PNG of the 16
// colours, packed for speed (a run may write thousands of dumps).
#include "core.h"
#include "output_file.h"

#include <png_encoder.h>

#include <vector>

namespace console {

std::string write_png(const std::string& path, const Frame& frame) {
    std::vector<std::uint8_t> indices(frame.pixels.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = frame.pixels[i] & 15;
    std::vector<std::uint8_t> bytes;
    const zorblatt::PalettePicture picture{frame.width, frame.height, indices, cga_rgb, 8};
    if (auto problem = zorblatt::encode_png(picture, bytes, zorblatt::PngPacking::fast); !problem.empty())
        return problem;
    return write_output(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, {.sync = false});
}

}  // namespace console
