// Numbers as text, the same in every build: the trace's shortest form of a
// float and the key script's decimal numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// The shortest text that reads back as the same float, fixed or scientific,
// whichever is shorter (fixed on a tie): 0.1, 440, 1e+08, 123456792, -0, inf, nan.
std::string shortest_text(float v);

// A plain decimal number: digits with an optional point, an optional
// exponent (1.5, .5, 2e3); no sign, no spaces, nothing beyond a double's range.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace console
