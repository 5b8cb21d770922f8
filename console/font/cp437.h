// Code page 437 and Unicode, both ways, and the UTF-8 coding of one code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The character a code shows on the screen: 1-31 and 127 as their graphic
// forms (U+263A ... U+2302), 0 as U+0020 and 255 as U+00A0.
char32_t cp437_to_unicode(std::uint8_t code);

// The code that shows a character: the inverse of cp437_to_unicode, plus the
// control characters U+0000-U+001F and U+007F as themselves and a few
// look-alikes (Greek beta, micro sign, ohm sign, n-ary sum, element of, empty
// set, phi symbol) as the glyph that stands for them. Nothing for any other.
std::optional<std::uint8_t> unicode_to_cp437(char32_t cp);

// UTF-8 bytes of a code point; a surrogate or a value past U+10FFFF gives
// U+FFFD's bytes.
std::string utf8_encode(char32_t cp);

// Decodes the code point that starts at pos and moves pos past it. Refuses
// (nothing, pos unchanged) a truncated or overlong sequence, a stray
// continuation byte, a surrogate and anything past U+10FFFF.
std::optional<char32_t> utf8_decode(std::string_view s, std::size_t& pos);

}  // namespace console
