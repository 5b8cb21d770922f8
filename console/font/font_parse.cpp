/*
 * Turns the text drawing of a font into eight bytes for each of 256 glyphs, or into an error with
 * a line number. The parser makes a single pass: one local helper hands out lines and counts them,
 * and another attaches the current count to a message. The first fault ends the parse, so a caller
 * gets either the complete set or an error, never a partly filled font.
 */
#include "font_parse.h"

#include <cstdio>

namespace console::fontfile {

namespace {

// Returns -1 for anything but a hex digit, which lets the header check test a character before its
// value is used.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string hex2(int code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02X", code & 0xFF);
    return buf;
}

}  // namespace

std::variant<Glyphs, ParseError> parse(std::string_view text) {
    Glyphs glyphs{};
    int line_no = 0;
    std::size_t pos = 0;
    bool at_end = text.empty();
    // Hands out the next line without its line end (LF or CRLF).
    auto next_line = [&](std::string_view& out) {
        if (at_end) return false;
        const std::size_t nl = text.find('\n', pos);
        out = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        ++line_no;
        // A line end that closes the text does not start another, empty line. An unterminated last
        // line is still handed out.
        if (nl == std::string_view::npos || nl + 1 == text.size()) {
            at_end = true;
        } else {
            pos = nl + 1;
        }
        return true;
    };
    auto fail = [&](std::string message) { return ParseError{line_no, std::move(message)}; };

    std::string_view line;
    for (int code = 0; code < 256; ++code) {
        const std::string expected = "== " + hex2(code);
        // Empty lines are skipped only here, before a header. Inside a glyph an empty line fails
        // the width check, so a missing row cannot go unnoticed.
        do {
            if (!next_line(line)) {
                return ParseError{line_no, "file ends before the glyph of code " + hex2(code)};
            }
        } while (line.empty());
        // The length test comes first because the later ones read line[5] and line[6]. Hex digits
        // may be in either case.
        if (line.size() < 7 || line.substr(0, 5) != "== 0x" || hex_digit(line[5]) < 0 || hex_digit(line[6]) < 0) {
            return fail("expected \"" + expected + "\", found \"" + std::string(line) + "\"");
        }
        const int found = hex_digit(line[5]) * 16 + hex_digit(line[6]);
        if (found != code) {
            return fail("expected the glyph of code " + hex2(code) + ", found code " + hex2(found) +
                        " (codes must run from 0x00 to 0xFF in order)");
        }
        // Accepts "== 0x41" and "== 0x41 A" but not "== 0x411", which would otherwise pass as code
        // 0x41. The label itself is not checked.
        if (line.size() > 7 && line[7] != ' ') {
            return fail("a blank must separate the code from its label");
        }
        for (int row = 0; row < 8; ++row) {
            if (!next_line(line)) {
                return ParseError{line_no, "file ends inside the glyph of code " + hex2(code)};
            }
            if (line.size() != 8) {
                return fail("row " + std::to_string(row) + " of code " + hex2(code) + " has " +
                            std::to_string(line.size()) + " characters, not 8");
            }
            std::uint8_t bits = 0;
            for (int x = 0; x < 8; ++x) {
                const char c = line[static_cast<std::size_t>(x)];
                if (c == '#') {
                    // The leftmost character sets the top bit: "#......#" becomes 0x80 | 0x01 =
                    // 0x81.
                    bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
                } else if (c != '.') {
                    return fail("row " + std::to_string(row) + " of code " + hex2(code) +
                                ": only '#' and '.' may draw a glyph");
                }
            }
            glyphs[static_cast<std::size_t>(code)][static_cast<std::size_t>(row)] = bits;
        }
    }
    while (next_line(line)) {
        if (!line.empty()) return fail("unexpected text after the glyph of code 0xFF");
    }
    return glyphs;
}

}  // namespace console::fontfile
