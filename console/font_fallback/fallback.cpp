// Placeholder glyphs until the real font lands; removed then.
#include "font8x8.h"
#include "cp437.h"
namespace console {
static std::array<std::array<std::uint8_t, 8>, 256> make() {
  std::array<std::array<std::uint8_t, 8>, 256> f{};
  // The pattern is computed from code and row. Setting 0x80 in row 0 keeps codes 33 to 254 from
  // being blank; codes 0 to 32, code 255 and row 7 stay zero.
  for (int c = 33; c < 256; ++c) { if (c==255) continue; for (int l = 0; l < 7; ++l) f[c][l] = static_cast<std::uint8_t>((c * (l + 3)) ^ (l * 37)); f[c][0] |= 0x80; }
  return f;
}
const std::array<std::array<std::uint8_t, 8>, 256> font8x8 = make();
char32_t cp437_to_unicode(std::uint8_t c) { return c; }
std::optional<std::uint8_t> unicode_to_cp437(char32_t cp) { if (cp < 256) return static_cast<std::uint8_t>(cp); return std::nullopt; }
}
