/*
 * Turns floats into their shortest decimal text and checks and reads plain decimal numbers. Going
 * out, fmt's dragonbox supplies the digits and the code here picks the layout by comparing
 * lengths. Coming in, a hand-written scan settles the grammar before strtod sees the text, so
 * signs, spaces, hex and "inf" are refused.
 */
#include "number_text.h"

#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace console {

std::string shortest_text(float v) {
    // signbit rather than v < 0, so that -0 keeps its sign.
    const bool negative = std::signbit(v);
    std::string out = negative ? "-" : "";
    if (std::isnan(v)) return out + "nan";
    if (std::isinf(v)) return out + "inf";
    if (v == 0) return out + "0";

    // The shortest digits that read back as v, and the power of ten of the first.
    const auto dec = fmt::detail::dragonbox::to_decimal(std::fabs(v));
    const std::string digits = std::to_string(dec.significand);
    const int n = static_cast<int>(digits.size());
    // 440 comes as significand 44 with exponent 1: n = 2, so e = 1 + 2 - 1 = 2.
    const int e = dec.exponent + n - 1;

    const std::string exponent = std::to_string(std::abs(e));
    const int sci_length = n + (n > 1 ? 1 : 0) + 2 + std::max(2, static_cast<int>(exponent.size()));
    // 1e8 has n = 1 and e = 8: 5 characters scientific against 9 fixed, so 1e+08. 0.1 has e = -1:
    // 5 against 3, so fixed.
    const int fixed_length = e >= n - 1 ? e + 1 : e >= 0 ? n + 1 : n + 1 - e;
    if (sci_length < fixed_length) {
        out += digits.substr(0, 1);
        if (n > 1) out += "." + digits.substr(1);
        out += e < 0 ? "e-" : "e+";
        if (exponent.size() < 2) out += "0";
        return out + exponent;
    }
    // Printed from v itself: padding the shortest digits 12345679 with a zero would give 123456790
    // for 123456792.
    if (e >= n - 1) {
        // A whole number: its exact digits (it is below 10^15 here).
        return out + std::to_string(static_cast<std::uint64_t>(std::fabs(v)));
    }
    if (e >= 0)
        return out + digits.substr(0, static_cast<std::size_t>(e) + 1) + "." +
               digits.substr(static_cast<std::size_t>(e) + 1);
    // 0.05 has digits 5 and e = -2, so one zero goes between the point and the digits.
    return out + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
}

std::optional<double> parse_decimal(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - from;
    };
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point will do, but "." alone is refused.
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // The text is checked; strtod rounds it correctly (the C locale's point).
    const std::string s(text);
    const double value = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;  // too large for a double
    return value;
}

}  // namespace console
