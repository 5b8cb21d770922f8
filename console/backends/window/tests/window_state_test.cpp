// The window state text on its own: what reads back, and what is refused.
#include "window_state.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

TEST(WindowStateText, ReadsBackWhatItWrites) {
    const WindowState states[] = {
        {10, 20, 704, 528, true, false},
        {-1, -1, 0, 0, false, true},
        {-65536, 65536, 16384, 16384, true, true},
        {0, 0, 1, 1, false, false},
    };
    for (const auto& s : states) EXPECT_EQ(parse_window_state(format_window_state(s)), s) << format_window_state(s);
}

TEST(WindowStateText, RefusesMalformedAndOutOfRangeTexts) {
    const char* bad[] = {
        "",
        "1,2,3",
        "1,2,3,4,5,6,7",
        "a,2,3,4,0,0",
        "1,2,-3,4,0,0",
        "1,2,3,4,2,0",
        "1,,3,4,0,0",
        "1,2,3,4,0,0 ",
        " 1,2,3,4,0,0",
        "+1,2,3,4,0,0",
        "1.5,2,3,4,0,0",
        "0x10,2,3,4,0,0",
        ",,,,,",
        // Places and sizes beyond their bounds, down to the least long and past what a long holds.
        "-9223372036854775808,0,640,480,0,0",
        "0,-9223372036854775808,640,480,0,0",
        "9223372036854775807,0,640,480,0,0",
        "99999999999999999999,0,640,480,0,0",
        "65537,0,640,480,0,0",
        "0,-65537,640,480,0,0",
        "0,0,16385,480,0,0",
        "0,0,640,16385,0,0",
        "0,0,640,480,-9223372036854775808,0",
        "0,0,640,480,0,4294967297",
    };
    for (const char* text : bad) EXPECT_FALSE(parse_window_state(text)) << text;
}

}  // namespace
}  // namespace console
