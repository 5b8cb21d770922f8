/*
 * Checks the conversions between code page 437 and Unicode, and UTF-8 encoding and decoding of one
 * code point at a time. Going to Unicode gives a character for each code tested, while the way
 * back yields an empty optional for characters the code page lacks. The decoder moves the caller's
 * position past what it read, and leaves it alone when it returns nothing, be it at the end or on
 * malformed bytes.
 */
#include "cp437.h"

#include <gtest/gtest.h>

#include <string>

using console::cp437_to_unicode;
using console::unicode_to_cp437;
using console::utf8_decode;
using console::utf8_encode;

TEST(Cp437, CodesShowAsTheirCharacters) {
    // Codes below 0x20 give the pictures the screen shows, not control characters: 0x0D is a note,
    // not a carriage return.
    const std::pair<int, char32_t> cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x0D, U'♪'}, {0x1F, U'▼'},      {0x20, U' '}, {0x41, U'A'},
        {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'},      {0xB0, U'░'}, {0xB3, U'│'},
        {0xC4, U'─'}, {0xCE, U'╬'}, {0xDB, U'█'}, {0xE0, U'α'},      {0xE1, U'ß'}, {0xE6, U'µ'},
        {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (auto [code, cp] : cases) {
        EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(code)), cp) << "code " << code;
    }
}

TEST(Cp437, EveryCodeComesBackFromItsCharacter) {
    // Starts at 1 because code 0 shares the blank with 0x20 and cannot come back. Code 0xFF can,
    // as it maps to the no-break space.
    for (int code = 1; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(c)), c) << "code " << code;
    }
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(0)), 0x20);  // code 0 shows as a blank
}

TEST(Cp437, ControlCharactersLookAlikesAndStrangers) {
    // The way back accepts more than the 256 characters: control characters keep their number, and
    // look-alikes share a code, as β does with ß at 0xE1.
    const std::pair<char32_t, std::optional<std::uint8_t>> cases[] = {
        {0x0000, 0x00},         {0x0007, 0x07},           {0x000D, 0x0D},         {0x001B, 0x1B},
        {0x001F, 0x1F},         {0x007F, 0x7F},           {U'β', 0xE1},           {U'μ', 0xE6},
        {U'Ω', 0xEA},           {0x2126, 0xEA},           {U'∑', 0xE4},           {U'∈', 0xEE},
        {U'∅', 0xED},           {U'€', std::nullopt},     {0x0080, std::nullopt}, {U'À', std::nullopt},
        {0xFFFD, std::nullopt}, {0x110000, std::nullopt},
    };
    for (auto [cp, code] : cases) {
        EXPECT_EQ(unicode_to_cp437(cp), code) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(Utf8, EncodesAndDecodesEachLength) {
    // The NUL case needs the counted constructor, since a string made from a literal would stop at
    // the NUL and be empty.
    const std::pair<char32_t, std::string> cases[] = {
        {0x00, std::string(1, '\0')},
        {U'A', "A"},
        {0x7F, "\x7F"},
        {U'é', "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {U'─', "\xE2\x94\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [cp, bytes] : cases) {
        EXPECT_EQ(utf8_encode(cp), bytes);
        std::size_t pos = 0;
        EXPECT_EQ(utf8_decode(bytes, pos), cp);
        EXPECT_EQ(pos, bytes.size());
    }
    // A surrogate or a value past U+10FFFF is encoded as U+FFFD, so the output stays valid UTF-8.
    EXPECT_EQ(utf8_encode(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8_encode(0x110000), "\xEF\xBF\xBD");
}

TEST(Utf8, DecodesAStringStepByStep) {
    // Lengths 1, 2, 3 and 1: the position goes 0, 1, 3, 6, 7, and the loop ends at 7, the size.
    const std::string s = "a\xC3\xA9\xE2\x94\x80z";
    std::size_t pos = 0;
    std::u32string got;
    while (auto cp = utf8_decode(s, pos)) got += *cp;
    EXPECT_EQ(got, U"aé─z");
    EXPECT_EQ(pos, s.size());
}

TEST(Utf8, RefusesMalformedBytesWithoutMoving) {
    const std::string cases[] = {
        "",                  // nothing left
        "\x80",              // stray continuation byte
        "\xC3",              // truncated
        "\xE2\x94",          // truncated
        "\xC3\x41",          // second byte no continuation
        "\xC0\x80",          // overlong NUL
        "\xE0\x80\x80",      // overlong
        "\xF0\x80\x80\x80",  // overlong
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xF8\x88\x80\x80",  // no such lead byte
        "\xFF",
    };
    for (const auto& bytes : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(utf8_decode(bytes, pos), std::nullopt) << testing::PrintToString(bytes);
        EXPECT_EQ(pos, 0u);
    }
    // A position beyond the end must be refused before any byte is read.
    std::size_t past_end = 5;
    EXPECT_EQ(utf8_decode("ab", past_end), std::nullopt);
}
