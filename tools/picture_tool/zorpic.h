// zorpic, the picture tool: packs indexed PNGs into the menu program's
// picture files (.PAK full-screen pictures, .PAC picture banks, .IDX + .PAC
// strips) with the slot table's offsets and sizes, and unpacks any picture
// file back into a PNG.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "png_io.h"

namespace zorpic {

// Runs one command line (without the program name). Reports go to out,
// errors to err. Returns 0 on success, 1 when a file is refused or faulty,
// 2 for a usage error.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Picture bytes (4 pixels a byte, leftmost in the high bits) and back.
std::vector<std::uint8_t> pixels_to_bytes(const Image& image);
Image bytes_to_pixels(const std::uint8_t* bytes, int width_bytes, int height, int stride_bytes);

}  // namespace zorpic
