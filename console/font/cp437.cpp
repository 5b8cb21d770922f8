/*
 * Converts single characters between code page 437, Unicode and UTF-8 with fixed tables and bit
 * arithmetic. Going from code to character indexes the tables directly; the other way is a binary
 * search in a sorted table that the compiler builds from the same data, so the two directions
 * cannot drift apart. The UTF-8 pair is independent of the tables and works on one code point at a
 * time. Nothing here changes after compilation, so calls need no set-up or order.
 */
#include "cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace console {

namespace {

// Codes 0-31 (0 shows as a blank).
// clang-format off
constexpr std::array<char32_t, 32> low = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Codes 128-255.
constexpr std::array<char32_t, 128> high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Characters outside the table that have an obvious glyph.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 7> look_alikes = {{
    {0x03B2, 0xE1},  // Greek beta: sharp s
    {0x03BC, 0xE6},  // Greek mu: micro sign
    {0x2126, 0xEA},  // ohm sign: Omega
    {0x2211, 0xE4},  // n-ary summation: Sigma
    {0x2208, 0xEE},  // element of: epsilon
    {0x2205, 0xED},  // empty set: phi
    {0x03D5, 0xED},  // phi symbol: phi
}};

// (character, code) pairs sorted by character, for the reverse look-up.
using Entry = std::pair<char32_t, std::uint8_t>;
// Codes 1-255, the control characters U+0000-U+001F and U+007F, the look-alikes.
constexpr std::size_t reverse_size = 255 + 32 + 1 + look_alikes.size();

constexpr std::array<Entry, reverse_size> build_reverse() {
    // Must be filled exactly: one entry too many fails to compile, since the table is evaluated as
    // a constant, while unfilled places would stay as extra {0, 0} pairs.
    std::array<Entry, reverse_size> r{};
    std::size_t n = 0;
    // Starts at 1 because code 0 also shows as U+0020; with it in the table, the search for a
    // space would return 0 instead of 32.
    for (int code = 1; code < 256; ++code) {
        char32_t cp = code < 32     ? low[static_cast<std::size_t>(code)]
                      : code < 127  ? static_cast<char32_t>(code)
                      : code == 127 ? char32_t{0x2302}
                                    : high[static_cast<std::size_t>(code - 128)];
        r[n++] = {cp, static_cast<std::uint8_t>(code)};
    }
    // These are additional keys for codes already entered under their graphic forms: U+0001 and
    // U+263A both give 1, but 1 turns back only into U+263A.
    for (int c = 0; c < 32; ++c) r[n++] = {static_cast<char32_t>(c), static_cast<std::uint8_t>(c)};
    r[n++] = {0x7F, 0x7F};
    for (const auto& e : look_alikes) r[n++] = e;
    std::sort(r.begin(), r.end());
    return r;
}

constexpr auto reverse = build_reverse();

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) {
    if (code < 32) return low[code];
    if (code < 127) return code;
    if (code == 127) return 0x2302;
    return high[code - 128];
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t cp) {
    // Pairs compare by character, then code, so code 0 makes the search stop at the first entry
    // for cp. A character not in the table lands on a larger one or the end, hence both checks.
    auto it = std::lower_bound(reverse.begin(), reverse.end(), Entry{cp, 0});
    if (it == reverse.end() || it->first != cp) return std::nullopt;
    return it->second;
}

std::string utf8_encode(char32_t cp) {
    // Replaced before the length is chosen, so the substitute takes the three-byte branch.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, U+2502 gives E2 94 82: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::optional<char32_t> utf8_decode(std::string_view s, std::size_t& pos) {
    if (pos >= s.size()) return std::nullopt;
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and pass
    // as ASCII.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    std::size_t len = 0;
    char32_t cp = 0;
    // The smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    char32_t min = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return std::nullopt;  // continuation byte or 0xF8-0xFF
    }
    // Checked before the loop so that s[pos + k] stays inside the text.
    if (s.size() - pos < len) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[pos + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Lead bytes F5-F7 pass the mask above and are caught here, their values starting at 0x140000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos += len;
    return cp;
}

}  // namespace console
