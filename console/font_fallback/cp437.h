/*
 * Maps character bytes to Unicode and back; only the way back can find nothing.
 */
#pragma once
#include <cstdint>
#include <optional>
namespace console {
char32_t cp437_to_unicode(std::uint8_t code);
std::optional<std::uint8_t> unicode_to_cp437(char32_t cp);
}
