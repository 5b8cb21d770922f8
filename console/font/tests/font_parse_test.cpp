/*
 * Tests the parser that turns a drawn font file into 256 glyphs of eight bytes, or into an error
 * with a line number and a message. The tests build a well-formed blank file in memory and alter a
 * little of it, so an error can be traced to that change. Line numbers count from 1, as the
 * parser's errors do, and lose one when they index the vector. The last test parses the real font
 * source and compares it with the table linked into the program.
 */
#include "font8x8.h"
#include "font_parse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

using console::fontfile::Glyphs;
using console::fontfile::ParseError;
using console::fontfile::parse;

namespace {

// A well-formed file of blank glyphs, one entry a line.
std::vector<std::string> blank_file_lines() {
    // Nine lines a code, a header and eight rows, make 256 * 9 = 2304 lines.
    std::vector<std::string> lines;
    for (int code = 0; code < 256; ++code) {
        char head[16];
        std::snprintf(head, sizeof head, "== 0x%02X", code);
        lines.push_back(head);
        for (int row = 0; row < 8; ++row) lines.push_back("........");
    }
    return lines;
}

std::string join(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// 1-based line numbers in the blank file.
int head_line(int code) { return code * 9 + 1; }
int row_line(int code, int row) { return code * 9 + 2 + row; }

}  // namespace

TEST(FontFile, ReadsPixelsLabelsBlankLinesAndCrlf) {
    auto lines = blank_file_lines();
    lines[static_cast<std::size_t>(head_line(0x41) - 1)] = "== 0x41 A";
    lines[static_cast<std::size_t>(row_line(0x41, 0) - 1)] = "#......#";
    lines[static_cast<std::size_t>(row_line(0x41, 7) - 1)] = ".##.....";
    // Inserted after the edits above, because it moves the lines from 0x42 on down by one and the
    // line helpers know only the blank file.
    lines.insert(lines.begin() + head_line(0x42) - 1, "");
    for (const char* end : {"\n", "\r\n"}) {
        auto result = parse(join(lines, end));
        // The message is evaluated only on failure; std::get<ParseError> would throw on a good
        // result.
        ASSERT_TRUE(std::holds_alternative<Glyphs>(result)) << std::get<ParseError>(result).message;
        const auto& g = std::get<Glyphs>(result);
        // The leftmost pixel is the highest bit: "#......#" is 0x81, and ".##....." below is 0x60.
        EXPECT_EQ(g[0x41][0], 0x81);
        EXPECT_EQ(g[0x41][7], 0x60);
        EXPECT_EQ(g[0x40], (std::array<std::uint8_t, 8>{}));
    }
}

TEST(FontFile, RefusesMalformedFilesNamingTheLine) {
    struct Case {
        const char* what;
        int line;           // line to replace (0: none)
        std::string text;   // its new text
        // Cutting at row_line(0x10, 3) keeps the header and rows 0 to 3 of that glyph; the error
        // then names the last line kept.
        int keep_lines;     // cut the file to this many lines (0: keep all)
        std::string extra;  // appended after the last line
        int error_line;
        std::string message;
    };
    const Case cases[] = {
        {"short row", row_line(0, 0), ".......", 0, "", row_line(0, 0), "row 0 of code 0x00 has 7 characters, not 8"},
        {"long row", row_line(9, 7), ".........", 0, "", row_line(9, 7), "row 7 of code 0x09 has 9 characters"},
        {"foreign pixel", row_line(0x30, 3), "...x....", 0, "", row_line(0x30, 3), "only '#' and '.'"},
        {"code skipped", head_line(4), "== 0x05", 0, "", head_line(4), "found code 0x05"},
        {"bad header", head_line(0), "= 0x00", 0, "", head_line(0), "expected \"== 0x00\""},
        {"bad hex digit", head_line(0x10), "== 0x1G", 0, "", head_line(0x10), "expected \"== 0x10\""},
        {"label glued on", head_line(1), "== 0x01X", 0, "", head_line(1), "a blank must separate"},
        {"glyph cut short", 0, "", row_line(0x10, 3), "", row_line(0x10, 3), "ends inside the glyph of code 0x10"},
        {"last glyph missing", 0, "", head_line(0xFF) - 1, "", head_line(0xFF) - 1,
         "ends before the glyph of code 0xFF"},
        {"text after the end", 0, "", 0, "\nextra\n", row_line(0xFF, 7) + 2, "unexpected text"},
    };
    for (const auto& c : cases) {
        auto lines = blank_file_lines();
        if (c.line) lines[static_cast<std::size_t>(c.line - 1)] = c.text;
        if (c.keep_lines) lines.resize(static_cast<std::size_t>(c.keep_lines));
        auto result = parse(join(lines) + c.extra);
        ASSERT_TRUE(std::holds_alternative<ParseError>(result)) << c.what;
        const auto& err = std::get<ParseError>(result);
        EXPECT_EQ(err.line, c.error_line) << c.what;
        // Looks for a part of the message, so the rest of its wording may change.
        EXPECT_NE(err.message.find(c.message), std::string::npos) << c.what << ": " << err.message;
    }
    auto empty = parse("");
    ASSERT_TRUE(std::holds_alternative<ParseError>(empty));
    EXPECT_NE(std::get<ParseError>(empty).message.find("code 0x00"), std::string::npos);
}

// The table the console links is the one drawn in the source file.
TEST(FontFile, GeneratedTableMatchesTheSourceFile) {
    // Binary mode passes the line ends to the parser as they are stored; FONT_SOURCE has to be
    // defined by the build.
    std::ifstream in(FONT_SOURCE, std::ios::binary);
    ASSERT_TRUE(in) << FONT_SOURCE;
    std::ostringstream text;
    text << in.rdbuf();
    auto result = parse(text.str());
    ASSERT_TRUE(std::holds_alternative<Glyphs>(result)) << std::get<ParseError>(result).message;
    EXPECT_EQ(std::get<Glyphs>(result), console::font8x8);
}
