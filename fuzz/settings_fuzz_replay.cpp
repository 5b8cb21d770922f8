// The settings and copy-list fuzz entry over fixed texts and mutations of them.
#include "replay.h"

#include <gtest/gtest.h>

TEST(SettingsFuzz, ReplaysTextsAndMutations) {
    const std::vector<std::string> seeds = {
        "[window]\nscale = 2\nfullscreen = true\nscaling = integer\n\n[sound]\nmute = off\nvolume = 40\n",
        "; a comment\n[window]\nscale=16\n[later]\nthing = 1\n",
        "[sound]\nvolume = 101\n",
        "7784 1700000000 7784 1700000001 main.PAC\n12 5 12 6 menu.PAK\n",
        "12 5 menu.PAK\ngarbage\n1 2 3 4  spaced name \r\n",
        // Once read two ways: a line after a CR, an indented section.
        std::string("\x5b\x88\x24\x5b\x0b\x2d\x2d\x5d\x30\x32\x30\x0b\x31\x80\xff\xff\xff\x0b\x62\x00\x00\x00"
                    "\x0a\x0d\x0a\x0d\x10\x03\x26\x24\x3d\xba\xf5\xff\x0b\x5d\x33\x3d\x00\x3d\x0a\x0d"
                    "\x5b\x77\x69\x6e\x64\x6f\x77\x5d\xb9\xd4\x0a\x3d",
                    54),
        "[window]\nscale = 2\n  [sound]\nvolume = 40\n",
        "\xef\xbb\xbf[window]\r\nscale = 2 ; by hand\r\n\r\n[sound]\r\n",
    };
    fuzz_replay::replay("settings", seeds, "[]=;#\n windowsoundscalemutevolume0123456789-.PAC\x1b\r", 800, 200);
    SUCCEED();  // every text ran without a fault (the entry aborts on one)
}
