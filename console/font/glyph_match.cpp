// Finding the character a cell of pixels shows.
#include "font8x8.h"

#include <unordered_map>

namespace console {

// Packs each glyph's eight rows into one 64-bit key, in a table built on the first call and kept
// for later ones.
int glyph_for_rows(std::uint64_t rows) {
    static const auto table = [] {
        std::unordered_map<std::uint64_t, int> t;
        // Runs downwards so that the lowest of several identical glyphs is stored last and wins.
        for (int code = 255; code >= 0; --code) {
            std::uint64_t key = 0;
            for (int line = 0; line < 8; ++line) {
                key = (key << 8) | font8x8[static_cast<std::size_t>(code)][static_cast<std::size_t>(line)];
            }
            t[key] = code;
        }
        // Must follow the loop, to replace whatever code a blank glyph left there.
        t[0] = 32;
        return t;
    }();
    const auto it = table.find(rows);
    return it == table.end() ? -1 : it->second;
}

}  // namespace console
