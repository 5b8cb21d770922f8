/*
 * Makes text printable by keeping valid UTF-8 and spelling out control characters and stray bytes
 * as escapes. Both public functions use one loop, which asks printable_utf8 how many bytes to copy
 * and escapes a single byte when the answer is 0.
 */
#include "quoted_text.h"

namespace zorblatt {

namespace {

// The length of the UTF-8 sequence at s[i] when it is a printable one
// (0 for a control character or a byte that starts no valid sequence).
std::size_t printable_utf8(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return (b >= 0x20 && b != 0x7F) ? 1 : 0;
    std::size_t n = 0;
    unsigned min = 0, cp = 0;
    if ((b & 0xE0) == 0xC0)
        n = 2, min = 0x80, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0)
        n = 3, min = 0x800, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0)
        n = 4, min = 0x10000, cp = b & 0x07;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past Unicode's end: C0 AF decodes to 0x2F,
    // below the minimum 0x80 for two bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    // C2 9B decodes to 0x9B and is refused, so the loop writes \xc2 and then \x9b.
    if (cp >= 0x80 && cp <= 0x9F) return 0;  // C1 controls: CSI and the rest
    return n;
}

std::string escaped(std::string_view text, bool message) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (message && c == '\n') {
            out += c;
            ++i;
            continue;
        }
        // Doubled in quoted text, so a real backslash differs from the start of an escape; a
        // message keeps it single.
        if (c == '\\' && !message) {
            out += "\\\\";
            ++i;
            continue;
        }
        if (const std::size_t n = printable_utf8(text, i); n > 0) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else {
            const auto b = static_cast<unsigned char>(c);
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        // Only one byte is passed, so a valid character after a broken sequence is still found.
        ++i;
    }
    return out;
}

}  // namespace

std::string quoted_text(std::string_view text) { return escaped(text, false); }

std::string message_text(std::string_view text) { return escaped(text, true); }

}  // namespace zorblatt
