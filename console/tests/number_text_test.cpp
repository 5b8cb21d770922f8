// Numbers as text: the same as the standard library's shortest form, in a
// form that builds where the standard library has none.
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>

namespace console {
namespace {

// The reference text to compare with. to_chars writes no terminating NUL, so the string is built
// up to the end pointer it returns; 64 bytes are ample for the shortest form of a float.
std::string standard_text(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

TEST(NumberText, ShortestFormEqualsTheStandardLibrarys) {
    // Signed zeros, infinities and NaNs are here because their text carries a sign or a word.
    // 123456789 has no exact float and is stored as 123456792. Comparing text also makes NaN
    // testable, as it never equals itself as a number.
    const float specials[] = {0.0f,
                              -0.0f,
                              0.1f,
                              440.0f,
                              130.0f,
                              20.0f,
                              1e8f,
                              1e7f,
                              123456789.0f,
                              0.0001f,
                              1e-5f,
                              1.5f,
                              1e15f,
                              9.999999e14f,
                              3.4028235e38f,
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN()};
    for (const float v : specials) EXPECT_EQ(shortest_text(v), standard_text(v)) << standard_text(v);
    // Whole numbers and tenths, as the programs' tones have them.
    for (int i = 0; i <= 40000; ++i) {
        ASSERT_EQ(shortest_text(static_cast<float>(i)), standard_text(static_cast<float>(i)));
        ASSERT_EQ(shortest_text(static_cast<float>(i) / 10.0f), standard_text(static_cast<float>(i) / 10.0f));
    }
    // Bit patterns spread over the whole range of floats.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4099) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        ASSERT_EQ(shortest_text(v), standard_text(v)) << "bits " << bits;
    }
}

TEST(NumberText, DecimalNumbers) {
    const std::pair<const char*, double> good[] = {
        {"0", 0},      {"250", 250},   {"1.5", 1.5},   {".5", 0.5},  {"5.", 5},
        {"2e3", 2000}, {"2E+3", 2000}, {"25e-1", 2.5}, {"0.1", 0.1},
    };
    for (const auto& [text, value] : good) {
        const auto got = parse_decimal(text);
        ASSERT_TRUE(got.has_value()) << text;
        // Compared exactly: 0.1 has to come out as the very double the compiler makes of it.
        EXPECT_EQ(*got, value) << text;
    }
    // The whole text must be an unsigned decimal number, so signs, spaces, hexadecimal and words
    // are refused. 1e400 is well formed but too large for a double, and is refused rather than
    // turned into infinity.
    for (const char* bad :
         {"", ".", "-1", "+1", " 1", "1 ", "e3", "1e", "1e+", "0x10", "inf", "nan", "1,5", "1.2.3", "1e400"}) {
        EXPECT_FALSE(parse_decimal(bad).has_value()) << '"' << bad << '"';
    }
}

}  // namespace
}  // namespace console
