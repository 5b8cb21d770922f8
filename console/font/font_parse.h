// Reading the font's text-art file (cp437_8x8.txt).
//
// For each code 0..255 in order: a line "== 0xNN", optionally followed by a
// blank and a label (the character it stands for), then eight lines of eight
// characters, '#' for a lit pixel and '.' for an unlit one. Empty lines may
// stand between glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace console::fontfile {

using Glyphs = std::array<std::array<std::uint8_t, 8>, 256>;

struct ParseError {
    int line = 0;  // 1-based line the fault was found on
    std::string message;
};

std::variant<Glyphs, ParseError> parse(std::string_view text);

}  // namespace console::fontfile
